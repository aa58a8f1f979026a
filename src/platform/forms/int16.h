#pragma once

#include <cstdint>

namespace forms {

// 16-bit signed arithmetic for list positions and scroll-bar values. Every
// operation that leaves the range raises a RuntimeError ("Переполнение"),
// as the runtime does for an overflow.
int16_t toInt16(double value);
int16_t add16(int16_t a, int16_t b);
int16_t sub16(int16_t a, int16_t b);
int16_t neg16(int16_t a);

} // namespace forms
