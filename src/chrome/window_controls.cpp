#include "app/form1.h"

void Form1::moveWindowOnLeftPress(int16_t) {}
void Form1::Ico_MouseDown(const forms::MouseArgs &) {}
void Form1::Label1_MouseDown(const forms::MouseArgs &) {}
void Form1::Label2_MouseDown(const forms::MouseArgs &) {}
void Form1::Label3_MouseDown(const forms::MouseArgs &) {}
void Form1::polosa_MouseDown(const forms::MouseArgs &) {}
void Form1::Form_MouseDown(const forms::MouseArgs &) {}
void Form1::Image1_MouseDown(const forms::MouseArgs &) {}
void Form1::Sver_Click() {}
void Form1::Command4_Click() {}
void Form1::Razv_Click() {}
void Form1::Image1_DblClick() {}
void Form1::CloseX_Click() {}
