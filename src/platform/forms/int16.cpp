/*
 * Computes in double, where sums, differences and negations of 16-bit values are exact, and
 * range-checks the result while narrowing it.
 */
#include "int16.h"

#include "runtime_error.h"

#include <cmath>

namespace forms {

namespace {
[[noreturn]] void overflow()
{
    throw RuntimeError(QStringLiteral("Переполнение"));
}
} // namespace

int16_t toInt16(double value)
{
    if (!std::isfinite(value) || value < INT16_MIN || value > INT16_MAX)
        overflow();
    return static_cast<int16_t>(value);
}

int16_t add16(int16_t a, int16_t b)
{
    return toInt16(double(a) + double(b));
}
int16_t sub16(int16_t a, int16_t b)
{
    return toInt16(double(a) - double(b));
}
int16_t neg16(int16_t a)
{
    // -32768 has no positive counterpart: 32768 fails the check.
    return toInt16(-double(a));
}

} // namespace forms
