#pragma once

#include <functional>

namespace pictures {

// Runs body(begin, end) over [0, rows) in parts on a few threads when the
// work (a count of simple per-pixel steps) is large enough to pay for them;
// otherwise on the calling thread. The parts are disjoint, so the body
// needs no locking as long as each row writes only its own pixels.
//
// The threads are kept from one call to the next, and the calling thread
// works through the parts with them: on a busy machine a thread that wakes
// late finds the work done and is not waited for.
void forRows(int rows, double work, const std::function<void(int begin, int end)> &body);

} // namespace pictures
