#include "app/form1.h"

void Form1::HandleHotKey(int16_t) {}
void Form1::Form_KeyDown(int16_t &, int16_t) {}
void Form1::Combo1_KeyDown(int16_t &, int16_t) {}
void Form1::S1_KeyDown(int16_t &, int16_t) {}
void Form1::S2_KeyDown(int16_t &, int16_t) {}
