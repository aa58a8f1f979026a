#include "app/form1.h"

void Form1::Image3_MouseMove(const forms::MouseArgs &) {}
void Form1::Image3_Click() {}
void Form1::Command1_MouseMove(const forms::MouseArgs &) {}
void Form1::file1_MouseMove(const forms::MouseArgs &) {}
void Form1::Image1_MouseMove(const forms::MouseArgs &) {}
void Form1::Image2_MouseMove(const forms::MouseArgs &) {}
void Form1::Form_MouseMove(const forms::MouseArgs &) {}
void Form1::Timer2_Timer() {}
