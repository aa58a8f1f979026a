#pragma once

#include <QString>

namespace forms {

// Decimal text of a number with one leading blank in front of a value that
// is not negative (the place of the minus sign): 3 -> " 3", -19 -> "-19".
QString numberText(double value);

// Text to number by the locale's rules, falling back to the C locale so that
// "1.5" reads everywhere; blanks around the number are allowed. Text that is
// not a number is a RuntimeError ("Несоответствие типа").
double textToNumber(const QString &text);

} // namespace forms
