#pragma once

#include <cmath>
#include <cstdint>

namespace assetgen {

// Deterministic hashing noise: the same picture on every machine and compiler, which
// std:: distributions do not promise.
inline std::uint32_t hash32(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Uniform in [0, 1) for an integer lattice point.
inline double lattice(int x, int y, std::uint32_t seed)
{
    const std::uint32_t h = hash32(
        static_cast<std::uint32_t>(x) * 0x9e3779b1U ^ hash32(static_cast<std::uint32_t>(y) + seed));
    return (h >> 8) * (1.0 / 16777216.0);
}

inline double smooth(double t)
{
    return t * t * (3 - 2 * t);
}

// Smooth value noise in [0, 1).
inline double valueNoise(double x, double y, std::uint32_t seed)
{
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = smooth(x - ix), fy = smooth(y - iy);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal sum of octaves, roughly in [0, 1).
inline double fractalNoise(double x, double y, int octaves, std::uint32_t seed)
{
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * valueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101U);
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / total;
}

// A small, seeded generator for scattering things (stars, trees, balloons).
class Scatter {
public:
    explicit Scatter(std::uint32_t seed)
        : state_(seed)
    {
    }
    double next() { return (hash32(state_++) >> 8) * (1.0 / 16777216.0); }
    double between(double lo, double hi) { return lo + (hi - lo) * next(); }

private:
    std::uint32_t state_;
};

} // namespace assetgen
