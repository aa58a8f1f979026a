#pragma once

// What the source files of the window view (window_view*.cpp) share.

#include "forms/forms.h"

#include <Qt>

namespace qtui {

// Marks a stretch of code that mirrors the model, so the signals Qt sends
// for it do not go back into the model as user input.
class Syncing {
public:
    explicit Syncing(bool &flag)
        : flag_(flag)
        , old_(flag)
    {
        flag_ = true;
    }
    ~Syncing() { flag_ = old_; }

private:
    bool &flag_;
    bool old_;
};

// The element is the frame or lies in it, at any depth.
inline bool within(const forms::Element &element, const forms::Element &frame)
{
    for (const forms::Element *e = &element; e; e = e->container()) {
        if (e == &frame)
            return true;
    }
    return false;
}

inline bool maximized(Qt::WindowStates states)
{
    return bool(states & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

} // namespace qtui
