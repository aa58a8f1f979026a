#pragma once

namespace forms {

class Element;

// A click is a press and a release on the same element: both on the bare
// window (no element) count as the window's click. A double click ends the
// press without a click, and a release without a press before it clicks
// nothing.
class ClickTracker {
public:
    // A button went down on target (nullptr: the bare window).
    void pressed(Element *target)
    {
        pressed_ = target;
        active_ = true;
    }
    void doubleClicked() { active_ = false; }
    // A button came up on target (buttonReleased false: a release that
    // names no button, which clicks nothing); true when that completes a
    // click on target.
    bool released(Element *target, bool buttonReleased)
    {
        const bool click = active_ && pressed_ == target && buttonReleased;
        active_ = false;
        return click;
    }
    // The elements are gone: nothing pressed is remembered.
    void forget()
    {
        pressed_ = nullptr;
        active_ = false;
    }

private:
    Element *pressed_ = nullptr;
    bool active_ = false;
};

} // namespace forms
