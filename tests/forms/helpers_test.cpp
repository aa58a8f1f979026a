/*
 * Checks the free helper functions for 16-bit arithmetic, conversion between numbers and text, and
 * packing of colours. Results that do not fit 16 bits and text that is no number must end in a
 * RuntimeError rather than a wrapped or zero value. The tests share no state but Qt's default
 * locale, which one of them changes and puts back.
 */
#include "forms/forms.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using namespace forms;

namespace {

TEST(Int16, OverflowIsARuntimeError)
{
    EXPECT_EQ(add16(32766, 1), 32767);
    EXPECT_THROW(add16(32767, 1), RuntimeError);
    EXPECT_EQ(sub16(-32767, 1), -32768);
    EXPECT_THROW(sub16(-32768, 1), RuntimeError);
    // 32768 has no 16-bit form, so the lowest value cannot be negated.
    EXPECT_THROW(neg16(-32768), RuntimeError);
    EXPECT_THROW(toInt16(32768.0), RuntimeError);
    // NaN compares false with both limits, so a plain range check would let it through.
    EXPECT_THROW(toInt16(std::numeric_limits<double>::quiet_NaN()), RuntimeError);
    EXPECT_EQ(toInt16(-19.0), -19);
}

struct NumberTextCase {
    double value;
    const char *text;
};

class NumberText : public ::testing::TestWithParam<NumberTextCase> { };

TEST_P(NumberText, LeadingBlankOnlyForValuesThatAreNotNegative)
{
    EXPECT_EQ(numberText(GetParam().value), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Values, NumberText,
    ::testing::Values(NumberTextCase { 3, " 3" }, NumberTextCase { 0, " 0" },
        NumberTextCase { -19, "-19" }, NumberTextCase { 640, " 640" },
        NumberTextCase { 1.5, " 1.5" }, NumberTextCase { 32767, " 32767" }));

TEST(TextToNumber, ReadsNumbersAndRefusesOtherText)
{
    EXPECT_DOUBLE_EQ(textToNumber(QStringLiteral("150")), 150);
    EXPECT_DOUBLE_EQ(textToNumber(QStringLiteral(" 0 ")), 0);
    EXPECT_DOUBLE_EQ(textToNumber(QStringLiteral("0.5")), 0.5);
    EXPECT_DOUBLE_EQ(textToNumber(QStringLiteral("-3")), -3);
    EXPECT_THROW(textToNumber(QStringLiteral("abc")), RuntimeError);
    EXPECT_THROW(textToNumber(QString()), RuntimeError);
    EXPECT_THROW(textToNumber(QStringLiteral("1x")), RuntimeError);
}

TEST(TextToNumber, FollowsTheLocaleDecimalSeparator)
{
    // A default-constructed QLocale is the current default. It is kept because setDefault() acts
    // on the whole process, and other tests expect a decimal point.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_DOUBLE_EQ(textToNumber(QStringLiteral("2,5")), 2.5);
    QLocale::setDefault(saved);
}

TEST(Color, RedIsTheLowByte)
{
    EXPECT_EQ(rgb(192, 192, 255), 0xFFC0C0u);
    EXPECT_EQ(redOf(rgb(1, 2, 3)), 1);
    EXPECT_EQ(greenOf(rgb(1, 2, 3)), 2);
    EXPECT_EQ(blueOf(rgb(1, 2, 3)), 3);
}

} // namespace
