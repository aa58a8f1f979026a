// The codes of the Windows symbol fonts come out as the Unicode symbols they
// show, wherever the text keeps them, and the file's advances stay with them.

#include "named_case.h"
#include "pictures/metafile/symbol_fonts.h"

#include <gtest/gtest.h>

namespace {

using pictures::metafile::SymbolFont;
using pictures::metafile::symbolFontNamed;
using pictures::metafile::symbolText;
using test_support::PrintTo;

struct SymbolCase {
    const char *name;
    const char *face;
    char16_t code;
    char32_t shown;
};

class SymbolCode : public ::testing::TestWithParam<SymbolCase> { };

TEST_P(SymbolCode, ShowsItsUnicodeSymbol)
{
    const SymbolCase &c = GetParam();
    const SymbolFont font = symbolFontNamed(QString::fromLatin1(c.face));
    ASSERT_NE(font, SymbolFont::None);
    QVector<double> noSteps;

    const QString text = symbolText(QString(QChar(c.code)), font, noSteps);

    EXPECT_EQ(text, QString::fromUcs4(&c.shown, 1));
}

INSTANTIATE_TEST_SUITE_P(Fonts, SymbolCode,
    ::testing::Values(SymbolCase { "wingdings_smile", "Wingdings", u'J', U'\u263A' },
        SymbolCase { "wingdings_smile_at_f000", "Wingdings", u'\uF04A', U'\u263A' },
        SymbolCase { "wingdings_circled_zero", "Wingdings", u'\u0080', U'\u24EA' },
        SymbolCase { "wingdings_bullet", "Wingdings", u'\u009F', U'\u2022' },
        SymbolCase { "wingdings_check", "Wingdings", u'\u00FC', U'\u2714' },
        SymbolCase { "wingdings_2_check", "Wingdings 2", u'P', U'\u2713' },
        SymbolCase { "wingdings_2_sun", "Wingdings 2", u'\u0080', U'\u2609' },
        SymbolCase { "wingdings_3_left", "Wingdings 3", u'f', U'\u2190' },
        SymbolCase { "webdings_spider", "Webdings", u'!', U'\U0001F577' },
        SymbolCase { "webdings_cloud", "webdings", u'\uF0D9', U'\u2601' },
        SymbolCase { "symbol_alpha", "Symbol", u'a', U'\u03B1' },
        SymbolCase { "symbol_infinity", "Symbol", u'\u00A5', U'\u221E' },
        SymbolCase { "symbol_integral", "SYMBOL", u'\u00F2', U'\u222B' }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SymbolText, LeavesOtherCharactersAndFacesAlone)
{
    QVector<double> noSteps;
    EXPECT_EQ(symbolFontNamed(QStringLiteral("Arial")), SymbolFont::None);
    EXPECT_EQ(symbolFontNamed(QStringLiteral("Wingdings 4")), SymbolFont::None);
    // Unicode past the code page (a writer's own arrow) and control codes stay.
    EXPECT_EQ(symbolText(QStringLiteral("\u2192\t"), SymbolFont::Wingdings, noSteps),
        QStringLiteral("\u2192\t"));
    // A code the font shows nothing for takes its place as a space.
    EXPECT_EQ(
        symbolText(QString(QChar(0x7F)), SymbolFont::Wingdings, noSteps), QStringLiteral(" "));
}

TEST(SymbolText, KeepsEachAdvanceWithItsSymbol)
{
    // The spider takes two UTF-16 units: its advance stays on the first, the
    // second advances nothing, and the square after it keeps its own.
    QVector<double> steps { 10, 20, 30 };

    const QString text = symbolText(QStringLiteral("!c!"), SymbolFont::Webdings, steps);

    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text.left(3), QString::fromUcs4(U"\U0001F577\u25A1", 2));
    EXPECT_EQ(steps, (QVector<double> { 10, 0, 20, 30, 0 }));
}

} // namespace
