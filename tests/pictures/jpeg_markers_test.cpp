// One walk over a JPEG's markers gives the facts every reader of its headers
// takes (size, coding, orientation, colour profile, scans, where the image
// ends), and takes stray bytes and odd segments as libjpeg, the decoder,
// takes them: each case is also read by libjpeg itself (its header, its ICC
// profile reader, a whole decode counting the bytes it discards) and by Qt's
// reader (the orientation), and the walk must agree with them.

#include "crafted_files.h"
#include "named_case.h"

#include "pictures/colour_profile.h"
#include "pictures/formats/jpeg_decoder.h"
#include "pictures/formats/jpeg_markers.h"
#include "pictures/loading/file_size_bound.h"
#include "pictures/metafile/embedded_picture.h"
#include "pictures/picture_decoder.h"

#include <QImageReader>
#include <QTransform>

#include <gtest/gtest.h>

#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <functional>

namespace {

using crafted::Bytes;
using crafted::exifSegment;
using pictures::JpegMarkers;
using pictures::JpegWalkEnd;
using test_support::PrintTo;

// A made-up profile; the walk, like libjpeg's reader, joins the bytes only.
Bytes profileBytes()
{
    Bytes profile;
    for (int i = 0; i < 700; ++i)
        profile += char((i * 37 + 11) & 0xFF);
    return profile;
}

// The made-up profile's chunk `sequence` of `count`.
Bytes iccSegment(int sequence, int count)
{
    return crafted::iccSegment(profileBytes(), sequence, count);
}

Bytes baseline()
{
    return crafted::qtJpeg(crafted::gradient(40, 24), false);
}

// The length of the file's first segment (JFIF's APP0) after its marker.
qsizetype firstSegmentEnd(const Bytes &jpeg)
{
    return 4 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
}

// `bytes` between the start-of-image marker and the first segment.
Bytes afterStart(const Bytes &jpeg, const Bytes &bytes)
{
    return jpeg.left(2) + bytes + jpeg.mid(2);
}

// `bytes` after the first segment.
Bytes afterFirstSegment(const Bytes &jpeg, const Bytes &bytes)
{
    const qsizetype at = firstSegmentEnd(jpeg);
    return jpeg.left(at) + bytes + jpeg.mid(at);
}

qsizetype offsetOf(const Bytes &jpeg, int marker)
{
    return jpeg.indexOf(Bytes("\xFF", 1) + char(marker));
}

// What libjpeg and Qt make of a file.
struct ByLibjpeg {
    bool headerRead = false;
    QSize size;
    int components = 0;
    bool progressive = false;
    bool arithmetic = false;
    Bytes profile; // jpeg_read_icc_profile's
    bool decodedToItsEnd = false; // the whole file, up to its end marker, without an error
    long discarded = 0; // what its warnings of extraneous data count
};

struct Oracle {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    long discarded = 0;
    bool ranOut = false;
};

void oracleError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<Oracle *>(cinfo->err)->jump, 1);
}

void oracleMessage(j_common_ptr cinfo, int level)
{
    auto *oracle = reinterpret_cast<Oracle *>(cinfo->err);
    if (level >= 0)
        return;
    if (cinfo->err->msg_code == JWRN_EXTRANEOUS_DATA)
        oracle->discarded += cinfo->err->msg_parm.i[0];
    if (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)
        oracle->ranOut = true;
}

// Run apart from the test's own objects: a jump skips no destructor here.
void readWithLibjpeg(const Bytes &file, ByLibjpeg &out, std::vector<JSAMPLE> &row)
{
    jpeg_decompress_struct cinfo;
    Oracle oracle;
    cinfo.err = jpeg_std_error(&oracle.pub);
    oracle.pub.error_exit = oracleError;
    oracle.pub.emit_message = oracleMessage;
    JOCTET *icc = nullptr;
    if (setjmp(oracle.jump)) {
        std::free(icc);
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(file.constData()),
        static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    out.headerRead = true;
    out.size = QSize(int(cinfo.image_width), int(cinfo.image_height));
    out.components = cinfo.num_components;
    out.progressive = cinfo.progressive_mode;
    out.arithmetic = cinfo.arith_code;
    unsigned int iccLength = 0;
    if (jpeg_read_icc_profile(&cinfo, &icc, &iccLength))
        out.profile = Bytes(reinterpret_cast<const char *>(icc), qsizetype(iccLength));
    std::free(icc);
    icc = nullptr;
    jpeg_start_decompress(&cinfo);
    row.resize(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows = row.data();
        jpeg_read_scanlines(&cinfo, &rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    out.decodedToItsEnd = !oracle.ranOut;
    out.discarded = oracle.discarded;
    jpeg_destroy_decompress(&cinfo);
}

ByLibjpeg byLibjpeg(const Bytes &file)
{
    ByLibjpeg out;
    std::vector<JSAMPLE> row;
    readWithLibjpeg(file, out, row);
    return out;
}

// The EXIF orientation Qt's reader takes from the file.
int byQt(const Bytes &file)
{
    Bytes copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    switch (int(reader.transformation())) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

struct WalkCase {
    const char *name;
    std::function<Bytes()> make;
    // The walk's facts.
    QSize size = QSize(40, 24);
    int orientation = 1;
    bool hasProfile = false; // profileBytes(), or none
    JpegWalkEnd end = JpegWalkEnd::EndOfImage;
    qint64 discarded = 0;
    bool firstScanHeld = true;
    bool progressive = false;
};

class JpegWalkCases : public testing::TestWithParam<WalkCase> { };

TEST_P(JpegWalkCases, GivesTheFactsLibjpegReads)
{
    const WalkCase &c = GetParam();
    const Bytes file = c.make();
    const JpegMarkers facts = pictures::walkJpegMarkers(file);
    EXPECT_EQ(QSize(facts.scans.width, facts.scans.height), c.size);
    EXPECT_EQ(facts.orientation, c.orientation);
    EXPECT_EQ(pictures::jpegIccProfile(file, facts), c.hasProfile ? profileBytes() : Bytes());
    EXPECT_EQ(facts.end, c.end);
    EXPECT_EQ(facts.discardedBytes, c.discarded);
    EXPECT_EQ(facts.firstScanData >= 0, c.firstScanHeld);
    EXPECT_EQ(facts.progressive, c.progressive);
    EXPECT_EQ(
        facts.endOfImage, c.end == JpegWalkEnd::EndOfImage ? file.lastIndexOf("\xFF\xD9") + 2 : -1);
    EXPECT_EQ(pictures::jpegIsComplete(facts), c.firstScanHeld && c.end != JpegWalkEnd::DataEnded);

    const ByLibjpeg libjpeg = byLibjpeg(file);
    if (libjpeg.headerRead) {
        EXPECT_EQ(QSize(facts.scans.width, facts.scans.height), libjpeg.size);
        EXPECT_EQ(facts.components, libjpeg.components);
        EXPECT_EQ(facts.progressive, libjpeg.progressive);
        EXPECT_EQ(facts.scans.arithmetic, libjpeg.arithmetic);
        EXPECT_EQ(pictures::jpegIccProfile(file, facts), libjpeg.profile);
        EXPECT_EQ(facts.orientation, byQt(file));
    }
    EXPECT_EQ(facts.end == JpegWalkEnd::EndOfImage, libjpeg.decodedToItsEnd);
    if (libjpeg.decodedToItsEnd) {
        EXPECT_EQ(facts.discardedBytes, libjpeg.discarded);
    }
}

// Walked as the file is read, a few bytes at a time, the walk comes to the
// same facts as over the whole file.
TEST_P(JpegWalkCases, GivesTheSameFactsAsTheFileIsRead)
{
    const Bytes file = GetParam().make();
    const JpegMarkers whole = pictures::walkJpegMarkers(file);
    for (const qsizetype step : { 1, 5, 64 }) {
        pictures::JpegMarkerWalk walk;
        for (qsizetype read = step; read < file.size() && !walk.ended(); read += step)
            walk.walkOn(file.left(read));
        walk.walkOn(file, true);
        const JpegMarkers &facts = walk.facts();
        EXPECT_EQ(facts.scans.width, whole.scans.width) << step;
        EXPECT_EQ(facts.scans.height, whole.scans.height) << step;
        EXPECT_EQ(facts.scans.scans, whole.scans.scans) << step;
        EXPECT_EQ(facts.components, whole.components) << step;
        EXPECT_EQ(facts.scans.entropyBytes, whole.scans.entropyBytes) << step;
        EXPECT_EQ(facts.orientation, whole.orientation) << step;
        EXPECT_EQ(pictures::jpegIccProfile(file, facts), pictures::jpegIccProfile(file, whole))
            << step;
        EXPECT_EQ(facts.endOfImage, whole.endOfImage) << step;
        EXPECT_EQ(facts.firstScanData, whole.firstScanData) << step;
        EXPECT_EQ(facts.discardedBytes, whole.discardedBytes) << step;
        EXPECT_EQ(facts.segments, whole.segments) << step;
        EXPECT_EQ(facts.end, whole.end) << step;
    }
}

Bytes cutInside(const Bytes &jpeg, int marker)
{
    return jpeg.left(offsetOf(jpeg, marker) + 10);
}

INSTANTIATE_TEST_SUITE_P(Files, JpegWalkCases,
    testing::Values(WalkCase { .name = "Plain", .make = baseline },
        WalkCase { .name = "Progressive",
            .make = [] { return crafted::qtJpeg(crafted::gradient(40, 24), true); },
            .progressive = true },
        WalkCase { .name = "ArithmeticProgressive",
            .make = [] { return crafted::libjpegJpeg(40, 24, true, crafted::Scans::Progressive); },
            .progressive = true },
        WalkCase { .name = "FillBytesBeforeMarkers",
            .make =
                [] {
                    Bytes jpeg = afterFirstSegment(baseline(), Bytes(5, '\xFF'));
                    const qsizetype sos = offsetOf(jpeg, 0xDA);
                    return jpeg.left(sos) + Bytes(3, '\xFF') + jpeg.mid(sos);
                } },
        // Bytes that are no marker, and an FF 00, between two segments.
        WalkCase { .name = "GarbageBetweenSegments",
            .make = [] { return afterFirstSegment(baseline(), Bytes("junk\0\xFF\0", 7)); },
            .discarded = 7 },
        WalkCase { .name = "GarbageBeforeTheFirstSegment",
            .make = [] { return afterStart(baseline(), Bytes("\x12\x34\x56", 3)); },
            .discarded = 3 },
        // Markers without a length between segments: a restart and TEM.
        WalkCase { .name = "MarkersWithoutALength",
            .make = [] { return afterFirstSegment(baseline(), Bytes("\xFF\xD3\xFF\x01", 4)); } },
        WalkCase { .name = "SegmentRunningPastTheEnd",
            .make = [] { return cutInside(baseline(), 0xC4); },
            .end = JpegWalkEnd::DataEnded,
            .firstScanHeld = false },
        WalkCase { .name = "CutInsideTheFrameHeader",
            .make = [] { return baseline().left(offsetOf(baseline(), 0xC0) + 9); },
            .end = JpegWalkEnd::DataEnded,
            .firstScanHeld = false },
        WalkCase { .name = "NoEndOfImage",
            .make = [] { return baseline().chopped(2); },
            .end = JpegWalkEnd::DataEnded },
        WalkCase { .name = "JunkAfterTheEndOfImage",
            .make = [] { return baseline() + Bytes("trailing"); } },
        // libjpeg skips an APPn or COM segment whose length is below 2 as
        // one without data; of any other it refuses the file.
        WalkCase { .name = "CommentOfLengthZero",
            .make = [] { return afterFirstSegment(baseline(), Bytes("\xFF\xFE\0\0", 4)); } },
        WalkCase { .name = "TableOfLengthZero",
            .make = [] { return afterFirstSegment(baseline(), Bytes("\xFF\xDB\0\0", 4)); },
            .size = QSize(0, 0),
            .end = JpegWalkEnd::BrokenSegment,
            .firstScanHeld = false },
        WalkCase { .name = "ProfileInOrder",
            .make =
                [] {
                    return afterFirstSegment(
                        baseline(), iccSegment(1, 3) + iccSegment(2, 3) + iccSegment(3, 3));
                },
            .hasProfile = true },
        WalkCase { .name = "ProfileChunksOutOfOrder",
            .make =
                [] {
                    return afterFirstSegment(
                        baseline(), iccSegment(3, 3) + iccSegment(1, 3) + iccSegment(2, 3));
                },
            .hasProfile = true },
        WalkCase { .name = "ProfileChunkMissing",
            .make
            = [] { return afterFirstSegment(baseline(), iccSegment(1, 3) + iccSegment(3, 3)); } },
        WalkCase { .name = "ProfileChunkTwice",
            .make =
                [] {
                    return afterFirstSegment(baseline(),
                        iccSegment(1, 3) + iccSegment(2, 3) + iccSegment(2, 3) + iccSegment(3, 3));
                } },
        WalkCase { .name = "ProfileChunksOfDifferentCounts",
            .make =
                [] {
                    return afterFirstSegment(
                        baseline(), iccSegment(1, 3) + iccSegment(2, 4) + iccSegment(3, 3));
                } },
        WalkCase { .name = "ProfileChunkAfterStrayBytes",
            .make =
                [] {
                    return afterFirstSegment(baseline(),
                        iccSegment(1, 3) + Bytes("\x01\x02", 2) + iccSegment(2, 3)
                            + Bytes(2, '\xFF') + iccSegment(3, 3));
                },
            .hasProfile = true,
            .discarded = 2 },
        WalkCase { .name = "ExifBigEndian",
            .make = [] { return afterStart(baseline(), exifSegment(6, false)); },
            .orientation = 6 },
        WalkCase { .name = "ExifLittleEndian",
            .make = [] { return afterStart(baseline(), exifSegment(8, true)); },
            .orientation = 8 },
        WalkCase { .name = "ExifAfterStrayBytes",
            .make
            = [] { return afterFirstSegment(baseline(), Bytes("\0\0", 2) + exifSegment(3, true)); },
            .orientation = 3,
            .discarded = 2 },
        WalkCase { .name = "ExifAfterFillBytes",
            .make = [] { return afterStart(baseline(), Bytes(4, '\xFF') + exifSegment(5, false)); },
            .orientation = 5 }));

// A file with stray bytes, fill bytes, an EXIF orientation and a profile in
// chunks out of order (crafted::withStrayBytes): every reader of its headers takes the same facts
// from it, those libjpeg and Qt take, and it is shown upright in the profile's colours.
TEST(JpegMarkerWalkUsers, AllAgreeOnAFileWithStrayBytes)
{
    const Bytes picture = crafted::qtJpeg(crafted::gradient(40, 24), false);
    const Bytes file = crafted::withStrayBytes(picture, profileBytes());
    const qint64 endOfImage = file.size() - 8;

    EXPECT_EQ(pictures::jpegExifOrientation(file), 6);
    EXPECT_EQ(byQt(file), 6);
    EXPECT_EQ(pictures::embeddedColourProfile(file, "jpeg"), profileBytes());
    EXPECT_EQ(byLibjpeg(file).profile, profileBytes());
    EXPECT_EQ(pictures::declaredPictureSize(file), QSize(40, 24));
    EXPECT_EQ(pictures::metafile::embeddedPictureSize(file), QSize(40, 24));

    // The reading stops at the end-of-image marker, as the file is read.
    pictures::UsefulFileBytes useful(file.left(100));
    for (qsizetype read = 100; read < file.size(); read += 100)
        useful.readUpTo(file.left(read));
    useful.readUpTo(file);
    EXPECT_EQ(useful.limit(), endOfImage);

    // Shown upright, at full size and reduced.
    const forms::PicturePtr shown = pictures::decodePicture(file, QStringLiteral("stray.jpg"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->image().size(), QSize(24, 40));
    const pictures::ReducedJpeg reduced = pictures::decodeJpegReduced(file, QSize(6, 10));
    EXPECT_EQ(reduced.fullSize, QSize(24, 40));
    const QImage plain = pictures::decodeJpegUpright(picture);
    EXPECT_EQ(pictures::decodeJpegUpright(file), plain.transformed(QTransform().rotate(90)));
}

} // namespace
