#pragma once

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace pictures {

// Runs body(begin, end) over [0, rows) on a few threads when the work (a
// count of simple per-pixel steps) is large enough to pay for starting them;
// otherwise on the calling thread. The parts are disjoint, so the body
// needs no locking as long as each row writes only its own pixels.
template <typename Body> void forRows(int rows, double work, const Body &body)
{
    constexpr double workPerThread = 4e6;
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const int threads = int(std::min<double>(
        { double(std::min(hardware, 8u)), double(rows), std::floor(work / workPerThread) }));
    if (threads <= 1) {
        body(0, rows);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads - 1));
    const auto part = [&](int t) { return int(qint64(rows) * t / threads); };
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([&, t] { body(part(t), part(t + 1)); });
    body(0, part(1));
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace pictures
