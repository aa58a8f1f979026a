#pragma once

// Panning state shared by the layout and by shrink-to-window: each axis is
// either larger than the window (its bar runs from 1 to a range that reaches
// the far edge) or held still (Min = Max = Value = 1, picture at 0).

#include <cstdint>

class Form1;

namespace view {

// floor((picture - window) / step), at least 2 so that the last position
// (which puts the far edge at the window's far edge) differs from the first,
// and at most 32767, the largest 16-bit Max.
int16_t panRange(double pictureSize, double windowSize, double step);

// The picture fits on that axis: its frame is hidden, its bar is pinned at 1
// and the picture sits at 0 on it, so the arrow keys cannot move it there.
void holdStillVertically(Form1 &form);
void holdStillHorizontally(Form1 &form);

} // namespace view
