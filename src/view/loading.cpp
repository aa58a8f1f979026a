#include "app/form1.h"

void Form1::ShowSelectedPicture() {}
void Form1::File1_MouseDown(const forms::MouseArgs &) {}
void Form1::File1_PathChange() {}
void Form1::File1_PatternChange() {}
