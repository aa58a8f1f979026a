/*
 * Converts between doubles and their text, with a blank holding the sign's place.
 */
#include "number_text.h"

#include "runtime_error.h"

#include <QLocale>

#include <cmath>

namespace forms {

QString numberText(double value)
{
    QString digits;
    // Whole numbers below 1e15 are written without an exponent; others get up to 15 significant
    // digits.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        digits = QString::number(static_cast<long long>(value));
    else
        digits = QString::number(value, 'g', 15);
    return value < 0 ? digits : QLatin1Char(' ') + digits;
}

double textToNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    // Also rejects infinities and NaN, so callers receive finite values.
    if (!ok || !std::isfinite(value))
        throw RuntimeError(QStringLiteral("Несоответствие типа"));
    return value;
}

} // namespace forms
