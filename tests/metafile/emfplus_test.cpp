// EMF+ records in EMF comments: drawn with their alpha, their stand-in GDI
// records passed over, files of EMF+ alone drawn, and records whose counts
// and sizes do not fit their data drawing nothing.

#include "metafile_builders.h"
#include "named_case.h"
#include "record_codes.h"

#include "pictures/metafile/metafile.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using test_support::PrintTo;
using namespace metafile_test;

// Builds EMF files in memory, plays them through renderMetafile and checks the pixels.
// EmfPlusRecords gathers EMF+ records and packs them into one EMF comment; EmfBuilder places that
// comment among GDI records, whose position before or after it decides whether they are drawn. The
// fixtures each run a table of cases: objects and state, translucent text, symbol fonts, and
// records whose numbers do not fit their data. Object records fill slots that later records name
// by number, so their order inside a case matters.
constexpr std::uint16_t kObject = 0x4008;
constexpr std::uint16_t kFillRects = 0x400A;
constexpr std::uint16_t kFillPolygon = 0x400C;
constexpr std::uint16_t kDrawLines = 0x400D;
constexpr std::uint16_t kFillEllipse = 0x400E;
constexpr std::uint16_t kFillPath = 0x4014;
constexpr std::uint16_t kGetDC = 0x4004;
constexpr std::uint16_t kSave = 0x4025;
constexpr std::uint16_t kRestore = 0x4026;
constexpr std::uint16_t kSetWorldTransform = 0x402A;
constexpr std::uint16_t kTranslateWorldTransform = 0x402D;
constexpr std::uint16_t kSetPageTransform = 0x4030;
constexpr std::uint16_t kSetClipRect = 0x4032;
constexpr std::uint16_t kSolid = 0x8000; // the brush value is a colour

QRgb rgbAt(const QImage &image, int x, int y)
{
    // Drops the alpha byte, so expected colours are written as plain 0xRRGGBB.
    return image.pixel(x, y) & 0xFFFFFF;
}

QByteArray fillRect(std::uint32_t argb, float x, float y, float w, float h)
{
    // Goes with kSolid in the record's flags, which makes the first value a colour instead of a
    // brush slot.
    return PlusData().u32(argb).u32(1).rect(x, y, w, h);
}

// An EMF of 100 x 100 pixels: a GDI rectangle of `gdiRgb` over the whole
// picture, then the EMF+ records.
QImage render(const EmfPlusRecords &plus, const std::function<void(EmfBuilder &)> &after = {})
{
    EmfBuilder b;
    b.raw(emf::Comment, plus.comment());
    // The default is an empty function, and calling one throws, hence the test. What it adds comes
    // behind the EMF+ comment.
    if (after)
        after(b);
    return pictures::renderMetafile(b.bytes());
}

EmfBuilder &gdiRect(EmfBuilder &b, std::uint32_t rgb, int left, int top, int right, int bottom)
{
    // Without a pen there is no outline, and GDI then fills one pixel less in width and height.
    // Callers therefore pass 101 to cover pixels 0 to 99.
    b.record(emf::SelectObject, { kNullPen });
    // Each call creates its brush at index 9 again without deleting the earlier one, so a later
    // brush has to take the place of the one before.
    b.record(emf::CreateBrushIndirect, { 9, 0, colorRef(rgb), 0 });
    b.record(emf::SelectObject, { 9 });
    return b.record(emf::Rectangle, { left, top, right, bottom });
}

TEST(EmfPlus, TranslucentFillIsDrawnAndItsOpaqueStandInIsNot)
{
    EmfBuilder b;
    gdiRect(b, 0x0000FF, 0, 0, 101, 101); // before the EMF+ header: drawn
    EmfPlusRecords plus;
    // Alpha 0x80 is 128 of 255: over the blue rectangle, red comes to 128 and blue to 255 - 128 =
    // 127. The tests pass 1 to header() where GDI records share the file and 0 where EMF+ stands
    // alone.
    plus.header(1).record(kFillRects, kSolid, fillRect(0x80FF0000u, 0, 0, 100, 100));
    b.raw(emf::Comment, plus.comment());
    gdiRect(b, 0xFF0000, 0, 0, 101, 101); // the stand-in: passed over
    // A second comment that needs no header of its own: it continues the EMF+ stream and lets the
    // GDI records behind it through again.
    b.raw(emf::Comment, EmfPlusRecords().record(kGetDC, 0, {}).comment());
    gdiRect(b, 0x00FF00, 80, 80, 101, 101); // after GetDC: drawn

    const QImage image = pictures::renderMetafile(b.bytes());

    const QRgb middle = rgbAt(image, 40, 40);
    EXPECT_NEAR(qRed(middle), 128, 2);
    EXPECT_EQ(qGreen(middle), 0);
    EXPECT_NEAR(qBlue(middle), 127, 2);
    EXPECT_EQ(rgbAt(image, 92, 92), 0x00FF00u);
}

TEST(EmfPlus, FileOfEmfPlusAloneIsDrawn)
{
    EmfPlusRecords plus;
    plus.header(0).record(kFillRects, kSolid, fillRect(0xFFFF0000u, 10, 10, 30, 30));

    const QImage image = render(plus);

    EXPECT_EQ(rgbAt(image, 25, 25), 0xFF0000u);
    EXPECT_EQ(rgbAt(image, 60, 60), 0xFFFFFFu);
}

// Objects and state: each case's records against what two pixels show.
struct PlusCase {
    // Also the gtest case name: unique in its suite, and only letters, digits and underscores.
    const char *name;
    std::function<void(EmfPlusRecords &)> records;
    QPoint inside;
    QRgb insideColour;
    QPoint outside; // stays white
};

QByteArray solidBrush(std::uint32_t argb)
{
    // Type 0, a solid colour. The same bytes serve as a brush object and as the brush at the end
    // of a pen.
    return PlusData().u32(0xDBC01002u).u32(0).u32(argb);
}

// A path object: a closed rectangle of float points.
QByteArray rectanglePath(float x, float y, float w, float h)
{
    PlusData d;
    d.u32(0xDBC01002u).u32(4).u32(0);
    d.f32(x).f32(y).f32(x + w).f32(y).f32(x + w).f32(y + h).f32(x).f32(y + h);
    // One type byte a point: start, line, line, and a line with the close bit 0x80.
    d.u8(0).u8(1).u8(1).u8(0x81);
    return d;
}

QByteArray pen(float width, std::uint32_t argb)
{
    // Pen flags of 0 promise no optional fields, so the brush must follow the width at once.
    return PlusData().u32(0xDBC01002u).u32(0).u32(0).u32(0).f32(width).bytes(solidBrush(argb));
}

QByteArray matrix(float m11, float m12, float m21, float m22, float dx, float dy)
{
    // x becomes m11 * x + m21 * y + dx, and y becomes m12 * x + m22 * y + dy.
    return PlusData().f32(m11).f32(m12).f32(m21).f32(m22).f32(dx).f32(dy);
}

class PlusRecords : public ::testing::TestWithParam<PlusCase> { };

TEST_P(PlusRecords, DrawWhereTheyShould)
{
    const PlusCase &c = GetParam();
    EmfPlusRecords plus;
    // The header has to open the stream before any case adds its records.
    plus.header(0);
    c.records(plus);

    const QImage image = render(plus);

    EXPECT_EQ(rgbAt(image, c.inside.x(), c.inside.y()), c.insideColour);
    EXPECT_EQ(rgbAt(image, c.outside.x(), c.outside.y()), 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(ObjectsAndState, PlusRecords,
    ::testing::Values(PlusCase { "brush_and_path_objects",
                          [](EmfPlusRecords &p) {
                              p.record(kObject, 0x0100 | 2, solidBrush(0xFF00FF00u)); // brush 2
                              p.record(
                                  kObject, 0x0300 | 5, rectanglePath(50, 50, 40, 40)); // path 5
                              // Flags without kSolid, so the 2 names the brush slot and the 5 in
                              // the flags names the path.
                              p.record(kFillPath, 5, PlusData().u32(2));
                          },
                          { 70, 70 }, 0x00FF00, { 30, 30 } },
        PlusCase { "pen_draws_lines",
            [](EmfPlusRecords &p) {
                p.record(kObject, 0x0200 | 1, pen(6, 0xFF0000FFu));
                // The pen of width 6 covers y 47 to 53, well short of the white point at y = 30.
                p.record(kDrawLines, 1, PlusData().u32(2).f32(10).f32(50).f32(90).f32(50));
            },
            { 50, 50 }, 0x0000FF, { 50, 30 } },
        PlusCase { "world_transform_scales",
            [](EmfPlusRecords &p) {
                // The square from 25 to 45 is drawn from 50 to 90. Unscaled it would cover (40,
                // 40), the white point.
                p.record(kSetWorldTransform, 0, matrix(2, 0, 0, 2, 0, 0));
                p.record(kFillRects, kSolid, fillRect(0xFFFF0000u, 25, 25, 20, 20));
            },
            { 80, 80 }, 0xFF0000, { 40, 40 } },
        PlusCase { "translate_appends_after",
            [](EmfPlusRecords &p) {
                p.record(kSetWorldTransform, 0, matrix(2, 0, 0, 2, 0, 0));
                // 0x2000 applies the move after the scale: the square of 0 to 20 grows to 0 to 40
                // and then shifts to x 50 to 90. Put first, the move would be doubled as well and
                // the square would start at x = 100, off the picture.
                p.record(kTranslateWorldTransform, 0x2000, PlusData().f32(50).f32(0));
                p.record(kFillRects, kSolid, fillRect(0xFFFF0000u, 0, 0, 20, 20));
            },
            { 70, 20 }, 0xFF0000, { 20, 20 } },
        PlusCase { "page_unit_millimetres",
            [](EmfPlusRecords &p) {
                // The unit is in the low byte of the flags, the page scale in the data. At 96
                // pixels an inch, 10 mm are 10 / 25.4 * 96 = 37.8 pixels, between the two probes.
                p.record(kSetPageTransform, 6, PlusData().f32(1)); // millimetres
                p.record(kFillRects, kSolid, fillRect(0xFFFF0000u, 0, 0, 10, 10)); // 37.8 px
            },
            { 35, 35 }, 0xFF0000, { 41, 41 } },
        PlusCase { "save_and_restore_the_transform",
            [](EmfPlusRecords &p) {
                p.record(kSave, 0, PlusData().u32(7));
                p.record(kSetWorldTransform, 0, matrix(1, 0, 0, 1, 60, 60));
                // Restores by the number given to the save. With the move still in force the
                // square would cover 60 to 90, and so the white point.
                p.record(kRestore, 0, PlusData().u32(7));
                p.record(kFillRects, kSolid, fillRect(0xFFFF0000u, 0, 0, 30, 30));
            },
            { 15, 15 }, 0xFF0000, { 75, 75 } },
        PlusCase { "clip_rect_intersects",
            [](EmfPlusRecords &p) {
                p.record(kSetClipRect, 0x0100, PlusData().rect(0, 0, 50, 100));
                p.record(kFillRects, kSolid, fillRect(0xFFFF0000u, 0, 0, 100, 100));
            },
            { 25, 50 }, 0xFF0000, { 75, 50 } },
        PlusCase { "ellipse_with_brush_object",
            [](EmfPlusRecords &p) {
                // Slot 0 is a slot like the others: in the next record the 0 means this brush, not
                // an empty colour.
                p.record(kObject, 0x0100 | 0, solidBrush(0xFF0000FFu));
                p.record(kFillEllipse, 0, PlusData().u32(0).rect(0, 0, 100, 100));
            },
            { 50, 50 }, 0x0000FF, { 3, 3 } },
        PlusCase { "polygon_of_short_points",
            [](EmfPlusRecords &p) {
                PlusData d;
                d.u32(0xFF00FF00u).u32(3);
                d.i16(0).i16(0).i16(90).i16(0).i16(0).i16(90);
                // 0x4000 marks the coordinates as 16-bit integers. The triangle's long side is x +
                // y = 90, so (20, 20) is inside and (80, 80) outside. Read as floats, three points
                // would need 24 bytes where there are 12.
                p.record(kFillPolygon, kSolid | 0x4000, d);
            },
            { 20, 20 }, 0x00FF00, { 80, 80 } }),
    [](const auto &info) { return std::string(info.param.name); });

// Text in a half-transparent black over blue: its ink is half blue, never
// black, in both the text records.
QByteArray fontObject(float emSize, const QString &family = QStringLiteral("DejaVu Sans"))
{
    PlusData d;
    // The unit 2 is pixels. The length counts UTF-16 units, and the name follows without a
    // terminator.
    d.u32(0xDBC01002u).f32(emSize).u32(2).u32(1).u32(0).u32(std::uint32_t(family.size())); // bold
    for (QChar c : family)
        d.i16(std::int16_t(c.unicode()));
    return d;
}

QByteArray utf16(const QString &text)
{
    QByteArray b;
    for (QChar c : text)
        put16(b, c.unicode());
    // Record data comes in multiples of four bytes: a single character takes 2 and gets 2 zeros,
    // while two characters need none. The count in the record leaves the padding out.
    while (b.size() % 4)
        b.append('\0');
    return b;
}

struct TextRecordCase {
    const char *name;
    std::function<void(EmfPlusRecords &)> records;
};

class TranslucentText : public ::testing::TestWithParam<TextRecordCase> { };

TEST_P(TranslucentText, IsDrawnWithItsBrushAlpha)
{
    EmfBuilder b;
    // Comes before the EMF+ comment, so it is drawn and gives the text a blue ground to blend
    // with.
    gdiRect(b, 0x0000FF, 0, 0, 101, 101);
    EmfPlusRecords plus;
    plus.header(1).record(kObject, 0x0600 | 4, fontObject(40));
    GetParam().records(plus);
    b.raw(emf::Comment, plus.comment());

    const QImage image = pictures::renderMetafile(b.bytes());

    int ink = 0;
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // The ground has blue 255 and fully covered text about 127, so 200 separates ink from
            // ground and from the faintest edge pixels.
            if (qBlue(c) < 200) {
                ++ink;
                darkest = std::min(darkest, qBlue(c));
            }
        }
    EXPECT_GT(ink, 100) << "no text drawn";
    // Opaque black would bring the darkest pixel to 0. The check needs at least one fully covered
    // pixel, which large bold strokes give.
    EXPECT_NEAR(darkest, 127, 6) << "the brush's alpha was not used";
}

INSTANTIATE_TEST_SUITE_P(Records, TranslucentText,
    ::testing::Values(TextRecordCase { "draw_string",
                          [](EmfPlusRecords &p) {
                              const QString text = QStringLiteral("ЖМ");
                              // The low byte names the font in slot 4. A layout rectangle of zero
                              // width and height sets a corner but no limits, so the text is
                              // neither wrapped nor cut.
                              p.record(0x401C, kSolid | 4,
                                  PlusData()
                                      .u32(0x80000000u)
                                      .u32(0xFFFFFFFFu) // no string format
                                      .u32(std::uint32_t(text.size()))
                                      .rect(5, 20, 0, 0)
                                      .bytes(utf16(text)));
                          } },
        TextRecordCase { "draw_driver_string",
            [](EmfPlusRecords &p) {
                PlusData d;
                // The option 1 says that the codes are characters to be looked up in the font, not
                // glyph numbers.
                d.u32(0x80000000u).u32(1).u32(0).u32(2); // characters, no matrix, two
                d.i16(std::int16_t(0x0416)).i16(std::int16_t(0x041C));
                // One x, y pair for each code, on the baseline.
                d.f32(5).f32(60).f32(50).f32(60);
                p.record(0x4036, kSolid | 4, d);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// Text in Wingdings is drawn as the symbols its codes stand for, in both the
// text records: a smile for J, as the same smile written in Unicode would be.
struct SymbolRecordCase {
    const char *name;
    // Chooses the record: true for 0x4036 with a position for each character, false for 0x401C
    // with a layout rectangle.
    bool driverString;
};

QImage plusText(bool driverString, const QString &family, QChar character)
{
    EmfBuilder b;
    gdiRect(b, 0xFFFFFF, 0, 0, 101, 101);
    EmfPlusRecords plus;
    plus.header(1).record(kObject, 0x0600 | 4, fontObject(40, family));
    if (driverString) {
        PlusData d;
        d.u32(0xFF000000u).u32(1).u32(0).u32(1); // characters, no matrix, one
        // The position follows the single 16-bit code directly, with no padding between them.
        d.i16(std::int16_t(character.unicode())).f32(20).f32(70);
        plus.record(0x4036, kSolid | 4, d);
    } else {
        // (20, 20) is the corner of the layout here, whereas the driver string's (20, 70) is on
        // the baseline. Only pictures made with the same record can therefore be compared.
        plus.record(0x401C, kSolid | 4,
            PlusData()
                .u32(0xFF000000u)
                .u32(0xFFFFFFFFu) // no string format
                .u32(1)
                .rect(20, 20, 0, 0)
                .bytes(utf16(QString(character))));
    }
    b.raw(emf::Comment, plus.comment());
    return pictures::renderMetafile(b.bytes());
}

int pixelsApart(const QImage &a, const QImage &b)
{
    // Walks over the size of `a`, so `b` must be at least as large. A grey difference up to 96 of
    // 255 is ignored, which leaves slight differences in edge smoothing out of the count.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96)
                ++count;
    return count;
}

class SymbolFontText : public ::testing::TestWithParam<SymbolRecordCase> { };

TEST_P(SymbolFontText, IsDrawnAsItsSymbol)
{
    const bool driver = GetParam().driverString;
    // Code J in Wingdings is a smile. The font name alone has to bring about the change, since the
    // letter J goes through the same record in the third picture.
    const QImage wingdings = plusText(driver, QStringLiteral("Wingdings"), QLatin1Char('J'));
    const QImage smile = plusText(driver, QStringLiteral("DejaVu Sans"), QChar(0x263A));
    const QImage letter = plusText(driver, QStringLiteral("DejaVu Sans"), QLatin1Char('J'));

    ASSERT_EQ(wingdings.size(), smile.size());
    // Guards the next check: if smile and letter came out as the same box, or not at all, likeness
    // to the smile would prove nothing.
    EXPECT_GT(pixelsApart(smile, letter), 100) << "the smile and the letter look alike";
    EXPECT_LT(pixelsApart(wingdings, smile), 20);
}

INSTANTIATE_TEST_SUITE_P(Records, SymbolFontText,
    ::testing::Values(
        SymbolRecordCase { "draw_string", false }, SymbolRecordCase { "draw_driver_string", true }),
    [](const auto &info) { return std::string(info.param.name); });

// Records whose counts or sizes say more than their data holds draw nothing
// and stop nothing: the rectangle after them is drawn.
struct LyingPlusCase {
    const char *name;
    // Must leave the lower right alone, where the test expects its own green rectangle.
    std::function<void(EmfPlusRecords &)> records;
};

class LyingPlusRecord : public ::testing::TestWithParam<LyingPlusCase> { };

TEST_P(LyingPlusRecord, DrawsNothingAndPlayingGoesOn)
{
    EmfPlusRecords plus;
    plus.header(0);
    GetParam().records(plus);
    // Added last, so it shows only if the reader still finds the next record after the bad one.
    plus.record(kFillRects, kSolid, fillRect(0xFF00FF00u, 60, 60, 30, 30));

    const QImage image = render(plus);

    EXPECT_EQ(rgbAt(image, 20, 20), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(image, 75, 75), 0x00FF00u);
}

INSTANTIATE_TEST_SUITE_P(CountsBeyondTheData, LyingPlusRecord,
    ::testing::Values(LyingPlusCase { "fill_rects_count",
                          [](EmfPlusRecords &p) {
                              // 0x10000000 rectangles of 16 bytes make 2^32, which wraps to 0 in
                              // 32 bits; a size check has to multiply in a wider type or divide
                              // instead.
                              p.record(kFillRects, kSolid,
                                  PlusData().u32(0xFFFF0000u).u32(0x10000000u).rect(0, 0, 50, 50));
                          } },
        LyingPlusCase { "polygon_count",
            [](EmfPlusRecords &p) {
                // Two points are there. The count is -1 as a signed 32-bit number, so a signed
                // comparison would let it pass.
                p.record(kFillPolygon, kSolid,
                    PlusData().u32(0xFFFF0000u).u32(0xFFFFFFFFu).f32(0).f32(0).f32(50).f32(0));
            } },
        LyingPlusCase { "path_point_count",
            [](EmfPlusRecords &p) {
                PlusData path;
                // 1000 float points need 8000 bytes and their types 1000 more; there are 16.
                path.u32(0xDBC01002u).u32(1000).u32(0).f32(0).f32(0).f32(50).f32(50);
                p.record(kObject, 0x0300 | 1, path);
                p.record(kFillPath, 1, PlusData().u32(0xFFFF0000u));
            } },
        LyingPlusCase { "object_pieces_larger_than_the_file",
            [](EmfPlusRecords &p) {
                // 0x8000 on an object record marks a piece of a larger object, and its data starts
                // with the total size. The piece holds a whole path of 48 bytes, but the announced
                // total is never reached, so the object must not come into use.
                p.record(kObject, 0x8000 | 0x0300 | 1,
                    PlusData().u32(0x7FFFFFFFu).bytes(rectanglePath(0, 0, 50, 50)));
                p.record(kFillPath, 1 | kSolid, PlusData().u32(0xFFFF0000u));
            } },
        LyingPlusCase { "pen_dash_count",
            [](EmfPlusRecords &p) {
                // The flags 0x120 announce a line style and a dash array. 0x40000000 dashes of 4
                // bytes again wrap to 0 in 32 bits, and no dash follows.
                p.record(kObject, 0x0200 | 1,
                    PlusData()
                        .u32(0xDBC01002u)
                        .u32(0)
                        .u32(0x120)
                        .u32(0)
                        .f32(4)
                        .u32(5)
                        .u32(0x40000000u));
                // Passes through (20, 20), so a pen accepted in spite of its dashes would show
                // there.
                p.record(kDrawLines, 1, PlusData().u32(2).f32(0).f32(20).f32(50).f32(20));
            } },
        // A PNG whose header says 16000 x 16000: not decoded, not drawn.
        LyingPlusCase { "png_far_larger_than_the_file",
            [](EmfPlusRecords &p) {
                // The length is given because the data contains zero bytes, at which a plain
                // string would end.
                const QByteArray png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48"
                                     "\x44\x52\x00\x00\x3e\x80\x00\x00\x3e\x80\x08\x06\x00\x00"
                                     "\x00\x41\x7e\xdf\xde",
                    33);
                // Decoded at 4 bytes a pixel the image would take 1,024,000,000 bytes. Three zeros
                // bring the 33 bytes to 36, a multiple of four.
                p.record(kObject, 0x0500 | 3,
                    PlusData()
                        .u32(0xDBC01002u)
                        .u32(1)
                        .u32(16000)
                        .u32(16000)
                        .u32(0)
                        .u32(0x0026200A)
                        .u32(1)
                        .bytes(png + QByteArray(3, '\0')));
                p.record(0x401A, 3,
                    PlusData().u32(0).u32(2).rect(0, 0, 16000, 16000).rect(0, 0, 50, 50));
            } },
        LyingPlusCase { "nonfinite_rectangle",
            [](EmfPlusRecords &p) {
                // Count and size are right here, so only a look at the values can reject the
                // record. Converting an infinite float to an integer is undefined in C++.
                p.record(kFillRects, kSolid,
                    PlusData()
                        .u32(0xFFFF0000u)
                        .u32(1)
                        .f32(0)
                        .f32(0)
                        .f32(std::numeric_limits<float>::infinity())
                        .f32(50));
            } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EmfPlus, RecordLongerThanItsCommentEndsTheComment)
{
    // A record claiming more bytes than the comment holds: nothing after it
    // in that comment is read, and the picture is still drawn.
    EmfPlusRecords plus;
    plus.header(0).record(kFillRects, kSolid, fillRect(0xFFFF0000u, 0, 0, 50, 50));
    QByteArray comment = plus.comment();
    // The second record's size field sits after cbData, the signature and the header record.
    const int sizeField = 8 + 28 + 4;
    // The size is little-endian: these two low bytes turn it into 0xFFF0, 65520 bytes, far beyond
    // the end of the comment.
    comment[sizeField] = char(0xF0);
    comment[sizeField + 1] = char(0xFF);
    EmfBuilder b;
    b.raw(emf::Comment, comment);

    const QImage image = pictures::renderMetafile(b.bytes());

    // The record's own data is still whole, so red here would mean that it was played in spite of
    // its size.
    EXPECT_EQ(rgbAt(image, 20, 20), 0xFFFFFFu);
}

} // namespace
