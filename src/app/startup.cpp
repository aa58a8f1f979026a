// Start-up: the icon image, the random backdrop colour and the splash picture.

#include "app/form1.h"

#include <cmath>

void Form1::startUp()
{
    if (Load)
        Load();
    Show();
}

void Form1::Form_Load()
{
    Ico.setPicture(Icon());
    X13_Click();
}

// A new backdrop colour: three draws after reseeding from the clock, in red,
// blue, green order, each the whole part of draw × 256.
void Form1::X13_Click()
{
    forms::Random &random = *runtime().random;
    random.randomize();
    const int red = int(std::floor(random.next() * 256));
    const int blue = int(std::floor(random.next() * 256));
    const int green = int(std::floor(random.next() * 256));
    setBackColor(forms::rgb(red, green, blue));
}

// Two seconds after start the splash picture goes, for good.
void Form1::Timer1_Timer()
{
    X13.setVisible(false);
    Timer1.setEnabled(false);
}
