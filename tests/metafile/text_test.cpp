// Text: 8-bit WMF text is read in its font's character set, so Russian text
// in CP1251 comes out as the same picture as the same words in UTF-16 (EMF).

#include "metafile_builders.h"
#include "named_case.h"
#include "record_codes.h"

#include "pictures/metafile/metafile.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using test_support::PrintTo;
using namespace metafile_test;

constexpr int kTaBaseline = 24;
constexpr int kFontHeight = -24; // the em size in logical units (= pixels here)
const char *const kFace = "DejaVu Sans";

QByteArray wmfFontRecordParams(std::uint8_t charSet)
{
    QByteArray p;
    for (int v : { kFontHeight, 0, 0, 0, 400 })
        put16(p, std::uint16_t(v));
    p.append('\0'); // italic
    p.append('\0'); // underline
    p.append('\0'); // strike-out
    p.append(char(charSet));
    p.append(QByteArray(4, '\0'));
    p.append(kFace);
    p.append('\0');
    return p;
}

// "Пример" at (10, 60), 120 × 100 pixels, in a WMF with the given charset byte.
QByteArray wmfText(const QByteArray &bytes, std::uint8_t charSet)
{
    WmfBuilder b(QRect(0, 0, 120, 100), 96);
    b.raw(wmf::CreateFontIndirect, wmfFontRecordParams(charSet)).record(wmf::SelectObject, { 0 });
    b.record(0x012E, { kTaBaseline }); // SETTEXTALIGN
    b.record(wmf::SetBkMode, { 1 });
    QByteArray params;
    for (int v : { 60, 10, int(bytes.size()), 0 }) // y, x, length, options
        put16(params, std::uint16_t(v));
    params.append(wmfString(bytes));
    b.raw(wmf::ExtTextOut, params);
    return b.bytes();
}

// Font and ExtTextOutW records for `text` at (10, 60), added to `b`; the
// font's escapement and orientation in tenths of a degree, the graphics
// mode of the text record (1 compatible, 2 advanced) and the font's mean
// character width (0: its natural width).
void addEmfText(EmfBuilder &b, const QString &text, int escapement = 0, int orientation = 0,
    int graphicsMode = 1, int width = 0)
{
    QByteArray font;
    put32(font, 1); // handle
    for (int v : { kFontHeight, width, escapement, orientation, 400 })
        put32(font, std::uint32_t(v));
    font.append(QByteArray(8, '\0'));
    font[4 + 20 + 3] = char(1); // DEFAULT_CHARSET
    QByteArray face(64, '\0');
    const QString faceName = QString::fromLatin1(kFace);
    for (int i = 0; i < faceName.size(); ++i)
        face[2 * i] = char(faceName.at(i).unicode());
    font.append(face);
    font.append(QByteArray(320 - font.size() + 4, '\0')); // the rest of a LOGFONT_PANOSE
    b.raw(82, font).record(emf::SelectObject, { 1 }); // EXTCREATEFONTINDIRECTW
    b.record(22, { kTaBaseline }); // SETTEXTALIGN
    b.record(emf::SetBkMode, { 1 });
    QByteArray t;
    for (int v : { 0, 0, 120, 100, graphicsMode }) // bounds, graphics mode
        put32(t, std::uint32_t(v));
    putFloat(t, 1);
    putFloat(t, 1);
    const int stringOffset = 8 + 28 + 40; // record head, the fields above, the EMRTEXT
    for (int v : { 10, 60, int(text.size()), stringOffset, 0, 0, 0, 0, 0, 0 })
        put32(t, std::uint32_t(v)); // reference, count, offset, options, rectangle, no dx
    for (QChar c : text)
        put16(t, c.unicode());
    if (t.size() % 4)
        put16(t, 0);
    b.raw(84, t); // EXTTEXTOUTW
}

QByteArray emfText(const QString &text)
{
    EmfBuilder b(QSize(120, 100));
    addEmfText(b, text);
    return b.bytes();
}

// The box around the picture's dark pixels (the text drawn in black).
QRect inkBounds(const QImage &image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 128)
                ++count;
    return count;
}

TEST(CharSetText, RussianWmfTextDrawsLikeTheSameWordsInUnicode)
{
    const QString word = QStringLiteral("Пример");
    const QByteArray cp1251 = QStringEncoder("windows-1251").encode(word);
    ASSERT_EQ(cp1251.size(), word.size());

    const QImage unicode = pictures::renderMetafile(emfText(word));
    const QImage russian = pictures::renderMetafile(wmfText(cp1251, 204));
    const QImage western = pictures::renderMetafile(wmfText(cp1251, 0));

    ASSERT_EQ(unicode.size(), russian.size());
    QImage blank(unicode.size(), unicode.format());
    blank.fill(Qt::white);
    EXPECT_GT(differingPixels(unicode, blank), 100) << "no text was drawn";
    // The two formats map their origins through different arithmetic, so a glyph
    // may land a fraction of a pixel apart; a wrong code page changes whole letters.
    EXPECT_LT(differingPixels(russian, unicode), 20);
    EXPECT_GT(differingPixels(western, unicode), 100) << "the charset byte was not looked at";
}

// A line written without advances (offDx 0), as some writers do, is drawn
// whatever its length: its record has no room for advances it does not have.
TEST(TextWithoutAdvances, ALongLineIsDrawnToItsEnd)
{
    EmfBuilder b(QSize(900, 100));
    addEmfText(b, QStringLiteral("Пример ").repeated(9)); // 63 characters, about 800 pixels

    const QImage image = pictures::renderMetafile(b.bytes());

    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                right = std::max(right, x);
    EXPECT_GT(right, 600) << "the line ends at " << right;
}

// Text stretched far wider than it is high (here about 15 times its natural
// width: its glyphs are filled from their outlines) is drawn at that width,
// in one line, from where it starts.
TEST(StretchedText, GlyphsFarWiderThanHighAreDrawnAtTheirWidth)
{
    EmfBuilder b(QSize(2400, 100));
    addEmfText(b, QStringLiteral("&W"), 0, 0, 1, 200);

    const QImage image = pictures::renderMetafile(b.bytes());

    const QRect ink = inkBounds(image);
    EXPECT_GT(ink.width(), 400) << ink.width() << " x " << ink.height();
    EXPECT_LT(ink.height(), 40) << ink.width() << " x " << ink.height();
    EXPECT_GE(ink.left(), 10);
}

// A WMF chart in a mapping whose y axis points up (a negative window
// extent) turns its axis title by 2700 so that it runs up from where it
// starts, as Windows draws it; under the plain mapping 900 runs up.
struct UpwardsCase {
    const char *name;
    int windowHeight; // the window extent's y: negative points up
    int escapement;
};

class WmfTurnedTitle : public ::testing::TestWithParam<UpwardsCase> { };

TEST_P(WmfTurnedTitle, RunsUpFromItsStart)
{
    const UpwardsCase &c = GetParam();
    // 200 x 200 pixels; the title starts at the middle of the picture.
    WmfBuilder b(QRect(0, 0, 200, 200), 96);
    b.record(wmf::SetWindowOrg, { c.windowHeight < 0 ? 200 : 0, 0 });
    b.record(wmf::SetWindowExt, { c.windowHeight, 200 });
    QByteArray font;
    for (int v : { kFontHeight, 0, c.escapement, c.escapement, 400 })
        put16(font, std::uint16_t(v));
    font.append(QByteArray(8, '\0'));
    font[13] = char(1); // DEFAULT_CHARSET
    font.append(kFace);
    font.append('\0');
    b.raw(wmf::CreateFontIndirect, font).record(wmf::SelectObject, { 0 });
    b.record(0x012E, { kTaBaseline }); // SETTEXTALIGN
    b.record(wmf::SetBkMode, { 1 });
    const QByteArray title("Title");
    QByteArray params;
    for (int v : { 100, 100, int(title.size()), 0 }) // y, x, length, options
        put16(params, std::uint16_t(v));
    params.append(wmfString(title));
    b.raw(wmf::ExtTextOut, params);

    const QImage image = pictures::renderMetafile(b.bytes());

    const QRect ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), 2 * ink.width()) << "the title does not stand upright";
    EXPECT_LT(ink.bottom(), 104) << "the title runs down from its start";
    EXPECT_LT(ink.top(), 60);
}

INSTANTIATE_TEST_SUITE_P(Mappings, WmfTurnedTitle,
    ::testing::Values(
        UpwardsCase { "y_up_at_2700", -200, 2700 }, UpwardsCase { "y_down_at_900", 200, 900 }),
    [](const auto &info) { return std::string(info.param.name); });

// Text between BeginPath and EndPath adds its outlines to the path, which the
// path's own fill then paints: red here, not the black text colour.
TEST(TextInPath, OutlinesAreFilledWithTheBrush)
{
    EmfBuilder b(QSize(120, 100));
    b.record(59, {}); // BEGINPATH
    addEmfText(b, QStringLiteral("ЖЖ"));
    b.record(60, {}); // ENDPATH
    b.record(emf::SelectObject, { kNullPen });
    b.record(emf::CreateBrushIndirect, { 2, 0, colorRef(0xFF0000), 0 })
        .record(emf::SelectObject, { 2 });
    b.record(62, { 0, 0, 120, 100 }); // FILLPATH

    const QImage image = pictures::renderMetafile(b.bytes());

    int red = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 60)
                ++red;
            if (qRed(c) < 60 && qGreen(c) < 60)
                ++dark;
        }
    EXPECT_GT(red, 100);
    EXPECT_EQ(dark, 0);
}

// A capital I is a tall bar: upright its ink is taller than wide, turned a
// quarter it is wider than tall. Orientation turns the glyphs apart from the
// baseline only in the advanced graphics mode.
struct TurnCase {
    const char *name;
    int escapement;
    int orientation;
    int graphicsMode;
    bool wide;
};

class GlyphTurn : public ::testing::TestWithParam<TurnCase> { };

TEST_P(GlyphTurn, FollowsEscapementAndOrientation)
{
    const TurnCase &c = GetParam();
    EmfBuilder b(QSize(120, 100));
    addEmfText(b, QStringLiteral("I"), c.escapement, c.orientation, c.graphicsMode);

    const QImage image = pictures::renderMetafile(b.bytes());

    const QRect ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(ink.width() > ink.height(), c.wide) << ink.width() << " x " << ink.height();
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphTurn,
    ::testing::Values(TurnCase { "upright", 0, 0, 2, false },
        TurnCase { "orientation_ignored_when_compatible", 0, 900, 1, false },
        TurnCase { "orientation_turns_glyphs_when_advanced", 0, 900, 2, true },
        TurnCase { "escapement_turns_the_line", 900, 900, 1, true },
        TurnCase { "escapement_and_orientation_apart", 900, 0, 2, false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
