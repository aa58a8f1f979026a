#pragma once

#include "forms/forms.h"

// The hot-key help window: a small black tool window with the hot keys in
// two green columns; any click on it hides it. It reads nothing of the main
// window and changes nothing there.
class Form2 : public forms::Window {
public:
    explicit Form2(const forms::Runtime &runtime);

    // The elements, in design order (which is also the stacking order).
    forms::Label Label6 { *this, "Label6" };
    forms::Label Label5 { *this, "Label5" };
    forms::Label Label4 { *this, "Label4" };
    forms::Label Label3 { *this, "Label3" };
    forms::Line Line5 { *this, "Line5" };
    forms::Line Line4 { *this, "Line4" };
    forms::Line Line3 { *this, "Line3" };
    forms::Line Line2 { *this, "Line2" };
    forms::Line Line1 { *this, "Line1" };
    forms::Label Label2 { *this, "Label2" };
    forms::Label Label1 { *this, "Label1" };
    forms::PictureBox Image1 { *this, "Image1" };

    // A click anywhere in the drawing area hides the window and keeps it
    // (help/help.cpp). A rule raises no event of its own: a click on it is a
    // click on the background.
    void Form_Click();
    void Image1_Click();
    void Label1_Click();
    void Label2_Click();
    void Label3_Click();
    void Label4_Click();
    void Label5_Click();
    void Label6_Click();

private:
    void applyDesign(); // help/form2_design.cpp
    void wireEvents();
};
