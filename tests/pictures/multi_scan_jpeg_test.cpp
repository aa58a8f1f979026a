// A JPEG of several scans (progressive, or one scan a component) keeps its
// coefficients in the decoder's own arrays, which give rows back while the
// picture fills in and keep rows packed between scans where the arrays are
// larger than the picture: the picture comes out exactly as libjpeg's plain
// decode of the same file makes it, at full and at reduced scale, in every
// orientation and sampling.

#include "crafted_files.h"
#include "named_case.h"

#include "pictures/formats/jpeg_decoder.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using crafted::Chroma;
using crafted::Scans;
using test_support::PrintTo;

// libjpeg's decode with its own memory manager, as the decoder's settings
// have it, at `eighths` / 8 of the size.
QImage plainDecode(const QByteArray &jpeg, int eighths)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(jpeg.constData()),
        static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.scale_num = unsigned(eighths);
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

// The stored picture turned upright as the orientation says.
QImage upright(const QImage &stored, int orientation)
{
    switch (orientation) {
    case 3:
        return stored.transformed(QTransform().rotate(180));
    case 6:
        return stored.transformed(QTransform().rotate(90));
    case 8:
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}

// The first row and column where two pictures differ, or an empty text.
std::string firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] != rb[x])
                return "differs at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return {};
}

struct MultiScanCase {
    const char *name;
    Chroma chroma;
    Scans scans;
    bool arithmetic;
    int orientation;
    int eighths; // 8: full scale
    QSize size = QSize(2400, 1400);
};

class MultiScanJpeg : public ::testing::TestWithParam<MultiScanCase> { };

TEST_P(MultiScanJpeg, DecodesAsLibjpegsOwnArraysDo)
{
    const MultiScanCase &c = GetParam();
    // Wide enough for each component's coefficient rows to be given back in
    // several stretches during the output pass.
    const int w = c.size.width(), h = c.size.height();
    QByteArray file = crafted::libjpegJpeg(w, h, c.arithmetic, c.scans, c.chroma, true);
    if (c.orientation != 1)
        file = crafted::withOrientation(file, c.orientation);
    const QImage expected = upright(plainDecode(file, c.eighths), c.orientation);

    QImage decoded;
    if (c.eighths == 8) {
        decoded = pictures::decodeJpegUpright(file);
    } else {
        const QSize full = c.orientation >= 5 ? QSize(h, w) : QSize(w, h);
        decoded = pictures::decodeJpegReduced(file, full * c.eighths / 8).image;
    }
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(firstDifference(decoded.convertToFormat(QImage::Format_RGB32), expected), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, MultiScanJpeg,
    ::testing::Values(
        MultiScanCase { "progressive_4_2_0", Chroma::Quarter, Scans::Progressive, false, 1, 8 },
        MultiScanCase { "progressive_4_2_2", Chroma::Half, Scans::Progressive, false, 1, 8 },
        MultiScanCase { "progressive_4_4_4_turned", Chroma::Full, Scans::Progressive, false, 6, 8 },
        MultiScanCase {
            "progressive_grey_upside_down", Chroma::Grey, Scans::Progressive, false, 3, 8 },
        MultiScanCase {
            "one_scan_a_component", Chroma::Quarter, Scans::OneAComponent, false, 1, 8 },
        MultiScanCase { "arithmetic_progressive", Chroma::Quarter, Scans::Progressive, true, 8, 8 },
        MultiScanCase {
            "progressive_at_half_scale", Chroma::Quarter, Scans::Progressive, false, 1, 4 },
        MultiScanCase {
            "progressive_turned_at_a_quarter", Chroma::Full, Scans::Progressive, false, 6, 2 },
        // 4:4:4 files this large (the coefficients 53 MB more than the
        // picture) keep part of their rows packed between scans.
        MultiScanCase { "large_progressive_4_4_4", Chroma::Full, Scans::Progressive, false, 1, 8,
            QSize(6000, 4400) },
        MultiScanCase { "large_progressive_4_4_4_turned_at_half_scale", Chroma::Full,
            Scans::Progressive, false, 8, 4, QSize(6000, 4400) },
        MultiScanCase { "large_arithmetic_4_4_4_of_one_scan_a_component", Chroma::Full,
            Scans::OneAComponent, true, 1, 8, QSize(6000, 4400) },
        // Larger ones pack more rows as the packed rows grow during the
        // scans, and more again where a quarter turn makes the picture's
        // pages resident early.
        MultiScanCase { "larger_progressive_4_4_4_packing_more_rows", Chroma::Full,
            Scans::Progressive, false, 1, 8, QSize(7000, 5000) },
        MultiScanCase { "larger_progressive_4_4_4_turned", Chroma::Full, Scans::Progressive, false,
            6, 8, QSize(7000, 5000) }),
    [](const ::testing::TestParamInfo<MultiScanCase> &info) { return info.param.name; });

} // namespace
