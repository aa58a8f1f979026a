#include "app/form1.h"

void Form1::Form_Resize() {}
void Form1::S1_Change() {}
void Form1::S2_Change() {}
void Form1::backgroundRightClick() {}
void Form1::pictureRightClick() {}
