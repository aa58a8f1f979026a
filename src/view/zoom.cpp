#include "app/form1.h"

void Form1::Command6_Click() {}
void Form1::ShrinkToScreen() {}
void Form1::fit_Click() {}
void Form1::proc_Click() {}
