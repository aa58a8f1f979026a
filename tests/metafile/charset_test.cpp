// 8-bit text in WMF and ExtTextOutA records is read in the font's character set.

#include "pictures/metafile/text_decoding.h"

#include <gtest/gtest.h>

namespace {

struct CharSetCase {
    // Ends up in the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    std::uint8_t charSet;
    // The cases build this from a literal without a length, so the bytes end at the first zero.
    QByteArray bytes;
    const char *expectedUtf8;
};

class CharSetText : public ::testing::TestWithParam<CharSetCase> { };

TEST_P(CharSetText, DecodesToUnicode)
{
    const CharSetCase &c = GetParam();
    EXPECT_EQ(pictures::metafile::decodeCharSetText(c.bytes, c.charSet),
        QString::fromUtf8(c.expectedUtf8));
}

// Byte 0x80 is the euro sign in cp1252 but a control character in Latin-1, so the ANSI row tells
// the two apart. A hex escape takes in any hex digits right after it.
INSTANTIATE_TEST_SUITE_P(CodePages, CharSetText,
    ::testing::Values(CharSetCase { "russian_cp1251", 204,
                          QByteArray("\xcf\xf0\xe8\xec\xe5\xf0 \xb8\xb3"), "Пример ёі" },
        CharSetCase { "ansi_cp1252", 0, QByteArray("caf\xe9 \x80"), "café €" },
        CharSetCase { "default_is_cp1252", 1, QByteArray("\x93ok\x94"), "“ok”" },
        CharSetCase { "east_europe_cp1250", 238, QByteArray("\x8a\xe8"), "Šč" },
        CharSetCase { "greek_cp1253", 161, QByteArray("\xc1\xe2"), "Αβ" },
        CharSetCase { "oem_cp437", 255, QByteArray("\xb0\xdb"), "░█" },
        CharSetCase { "unknown_is_latin1", 99, QByteArray("\xe9"), "é" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
