#include "jpeg_decoder.h"

#include "jpeg_coefficients.h"
#include "jpeg_markers.h"
#include "pictures/loading/decode_deadline.h"
#include "pictures/loading/picture_memory.h"

#include <QPoint>

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <optional>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pictures {

int jpegExifOrientation(const QByteArray &data)
{
    return walkJpegMarkers(data).orientation;
}

namespace {

bool turnsAQuarter(int orientation)
{
    return orientation >= 5;
}

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back into decode() below. Warnings come through emit_message; the
// two that mean the data ran out stop the decode too. Nothing on the way to
// a jump may own memory (a jump skips destructors): the cause is kept as a
// code and a C string, and made into a message after the jump.
enum class Stop { Corrupt, DataRanOut, TooManyScans, TooSlow, NoMemory };

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    Stop stop = Stop::Corrupt;
    char text[JMSG_LENGTH_MAX] = {};
    double limitSeconds = 0; // the decode's time bound, for the message
};

[[noreturn]] void stopDecode(j_common_ptr cinfo, Stop stop)
{
    auto *errors = reinterpret_cast<ErrorManager *>(cinfo->err);
    errors->stop = stop;
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void onError(j_common_ptr cinfo)
{
    auto *errors = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->text);
    stopDecode(cinfo, cinfo->err->msg_code == JERR_OUT_OF_MEMORY ? Stop::NoMemory : Stop::Corrupt);
}

void onMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return; // trace messages
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)
        stopDecode(cinfo, Stop::DataRanOut);
    ++cinfo->err->num_warnings; // anything else (stray bytes) leaves the picture whole
}

// The progress monitor, with what it needs to give back the file's bytes
// the decoder has read past, where they were given over.
struct Progress {
    jpeg_progress_mgr pub;
    const JOCTET *base = nullptr;
    size_t released = 0; // bytes from base given back, in whole pages
    bool dropRead = false;
};

// libjpeg reads its source forward only; a little is kept behind.
constexpr size_t keptBehindRead = size_t(64) << 10;

void dropReadBytes(Progress &progress, const JOCTET *next)
{
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<uintptr_t>(progress.base);
    const auto read = size_t(next - progress.base);
    if (read <= progress.released + keptBehindRead)
        return;
    const uintptr_t start = (base + progress.released + page - 1) & ~(page - 1);
    const uintptr_t end = (base + read - keptBehindRead) & ~(page - 1);
    if (end > start) {
        ::madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
        progress.released = size_t(end - base);
    }
}

// Called between rows and, while a multi-scan file is read, between rows of
// blocks of every scan.
void onProgress(j_common_ptr cinfo)
{
    const auto *decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > maxJpegScans)
        stopDecode(cinfo, Stop::TooManyScans);
    if (DecodeDeadline::timeIsUp())
        stopDecode(cinfo, Stop::TooSlow);
    auto *progress = reinterpret_cast<Progress *>(cinfo->progress);
    if (progress->dropRead)
        dropReadBytes(*progress, decompress->src->next_input_byte);
}

QString causeOf(const ErrorManager &errors)
{
    switch (errors.stop) {
    case Stop::DataRanOut:
        return QStringLiteral("данных рисунка меньше, чем нужно для его размера");
    case Stop::TooManyScans:
        return QStringLiteral("в рисунке JPEG больше %1 проходов").arg(maxJpegScans);
    case Stop::TooSlow:
        return QStringLiteral("рисунок не удалось раскодировать за %1 с")
            .arg(QString::number(errors.limitSeconds, 'f', 1).replace(u'.', u','));
    case Stop::NoMemory:
        return QStringLiteral("не хватает памяти для рисунка");
    case Stop::Corrupt:
        break;
    }
    return QStringLiteral("данные JPEG повреждены (%1)").arg(QString::fromLatin1(errors.text));
}

// Where the stored pixel (x, y) of a w × h picture goes in the upright one:
// mirror or flip first, then a quarter turn clockwise, the order in which the
// orientations 1 to 8 are defined.
struct Placement {
    int orientation;
    int w, h;
    QPoint operator()(int x, int y) const
    {
        switch (orientation) {
        case 2:
            return { w - 1 - x, y };
        case 3:
            return { w - 1 - x, h - 1 - y };
        case 4:
            return { x, h - 1 - y };
        case 5:
            return { y, x };
        case 6:
            return { h - 1 - y, x };
        case 7:
            return { h - 1 - y, w - 1 - x };
        case 8:
            return { y, w - 1 - x };
        default:
            return { x, y };
        }
    }
};

// Rows are decoded into a strip this many rows high and then written into the
// upright picture, so that a quarter turn writes a run of neighbouring pixels
// of each upright row at a time.
constexpr int stripRows = 16;

struct Request {
    Request(const QByteArray &bytes, const JpegMarkers &walked, QSize forView)
        : data(bytes)
        , markers(walked)
        , view(forView)
        , orientation(walked.orientation)
    {
    }
    const QByteArray &data;
    const JpegMarkers &markers; // the walk of the data's segments
    QSize view; // reduced decode for this view; invalid for full scale
    int orientation;
    JpegCmykSamples *cmyk = nullptr; // where given, a CMYK picture is decoded as its samples
    bool bytesGivenOver = false; // read past, they go back to the system
    // Results:
    QImage image;
    QSize fullSize; // upright
    JpegRefusal refusal;
    std::vector<uchar> strip;
    JpegCoefficients coefficients;
};

// Chooses the scale in eighths for the request; 8 is full scale, 0 means the
// reduced decode is not worth it.
int eighthsFor(const Request &request, QSize full)
{
    if (!request.view.isValid())
        return 8;
    if (request.view.isEmpty())
        return 0;
    const double shown = std::min(
        double(request.view.width()) / full.width(), double(request.view.height()) / full.height());
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (eighths / 8.0 >= shown)
            return eighths;
    }
    return 0;
}

void writeStrip(Request &request, const jpeg_decompress_struct &cinfo, int firstRow, int rows)
{
    const int w = int(cinfo.output_width);
    const Placement place { request.orientation, w, int(cinfo.output_height) };
    const qsizetype stripLine = qsizetype(w) * 4;
    QImage &image = request.image;
    uchar *bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    for (int x = 0; x < w; ++x) {
        for (int r = 0; r < rows; ++r) {
            const QPoint to = place(x, firstRow + r);
            std::memcpy(bits + to.y() * bytesPerLine + qsizetype(to.x()) * 4,
                request.strip.data() + r * stripLine + qsizetype(x) * 4, 4);
        }
    }
}

// Whether the decode keeps the picture's coefficients (known once the
// first scan header is read).
bool severalScans(const jpeg_decompress_struct &cinfo)
{
    return cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
}

// What the coefficient arrays of a file of several scans take.
size_t coefficientBytes(const jpeg_decompress_struct &cinfo)
{
    size_t total = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info &c = cinfo.comp_info[i];
        total += size_t(c.width_in_blocks) * c.height_in_blocks * sizeof(JBLOCK);
    }
    return total;
}

// How much more than the picture the coefficients may take before some of
// their rows are kept packed, how much they may take unpacked then, leaving
// room for the packed rows, and how much unpacked and packed together.
constexpr size_t packedBeyondPicture = size_t(48) << 20;
constexpr size_t unpackedBeyondPicture = size_t(16) << 20;
// The file's bytes, held during the decode, come out of the last.
constexpr size_t wholeBeyondPicture = size_t(40) << 20;
constexpr size_t wholeBeyondPictureAtLeast = size_t(8) << 20;

// The picture's memory resident ahead of its rows done: a quarter turn
// writes a few columns of every row at a time, a page of each row then.
size_t residentAhead(const Request &request)
{
    if (!turnsAQuarter(request.orientation))
        return 0;
    const auto page = size_t(::sysconf(_SC_PAGESIZE));
    return std::min(size_t(request.image.height()) * page, size_t(request.image.sizeInBytes()));
}

// What the coefficients may take beside a whole resident picture: part of
// the memory a decode may take beyond its picture.
constexpr size_t coefficientsBesidePicture = size_t(32) << 20;

// A picture buffer reused from the pool is resident already. Where the
// coefficients would not fit beside it, the pages of the part written last
// go back for the time the coefficients fill up, as many as they need, and
// come again as their rows are written: by then the output pass has given
// back at least as much of the coefficients. A quarter turn writes a column
// of every upright row at a time: the whole picture goes back then.
void makeRoomForCoefficients(Request &request, size_t coefficients)
{
    if (coefficients <= coefficientsBesidePicture)
        return;
    const auto needed = qsizetype(coefficients - coefficientsBesidePicture);
    const qsizetype size = request.image.sizeInBytes();
    switch (request.orientation) {
    case 1:
    case 2: // rows top down
        releasePixelPages(request.image, size - needed, needed);
        break;
    case 3:
    case 4: // rows bottom up
        releasePixelPages(request.image, 0, needed);
        break;
    default:
        releasePixelPages(request.image, 0, size);
        break;
    }
}

// The whole decode. No C++ object with a destructor is made between setjmp
// and the jumps back to it: everything that lives on is in the request.
void decode(Request &request)
{
    // The load's bound, where one is set, narrowed to what this file's data
    // can need.
    std::chrono::nanoseconds limit = decodeTimeLimit;
    std::optional<DecodeDeadline> narrowed;
    if (DecodeDeadline::isSet()) {
        limit = jpegDecodeTimeLimit(request.markers.scans);
        narrowed.emplace(limit);
    }
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    errors.limitSeconds = std::chrono::duration<double>(limit).count();
    Progress progress;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    progress.pub.progress_monitor = onProgress;
    progress.base = reinterpret_cast<const JOCTET *>(request.data.constData());
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        request.coefficients.release();
        request.image = QImage();
        request.refusal.cause = causeOf(errors);
        return;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress.pub;
    request.coefficients.install(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(request.data.constData()),
        static_cast<unsigned long>(request.data.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk && !request.cmyk) {
        jpeg_destroy_decompress(&cinfo);
        request.refusal.unsupported = true;
        return;
    }
    if (request.cmyk)
        request.cmyk->given = cmyk;
    const QSize stored(int(cinfo.image_width), int(cinfo.image_height));
    request.fullSize = turnsAQuarter(request.orientation) ? stored.transposed() : stored;
    const int eighths = eighthsFor(request, request.fullSize);
    if (eighths == 0) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    // A little-endian RGB32 pixel: B, G, R, 0xFF; or the four samples.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    cinfo.scale_num = unsigned(eighths);
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&cinfo);
    QSize out(int(cinfo.output_width), int(cinfo.output_height));
    if (turnsAQuarter(request.orientation))
        out.transpose();
    request.image = newPictureImage(out.width(), out.height(), QImage::Format_RGB32);
    if (request.image.isNull())
        stopDecode(reinterpret_cast<j_common_ptr>(&cinfo), Stop::NoMemory);
    if (request.orientation != 1)
        request.strip.resize(size_t(cinfo.output_width) * 4 * stripRows);
    if (severalScans(cinfo)) {
        // Where the coefficients would take more than the slack beside the
        // picture at full scale (large 4:4:4 files), all but a little more
        // than the picture's size of them is kept packed between scans, and
        // less where the picture's pages are resident early.
        const size_t picture = size_t(stored.width()) * stored.height() * 4;
        const size_t room = picture - std::min(picture, residentAhead(request));
        const size_t file = size_t(request.data.size());
        const size_t whole = room
            + std::max(
                wholeBeyondPicture - std::min(file, wholeBeyondPicture), wholeBeyondPictureAtLeast);
        request.coefficients.keepAtMost(
            std::min(room + unpackedBeyondPicture, whole), whole, picture + packedBeyondPicture);
        makeRoomForCoefficients(request, coefficientBytes(cinfo));
    }

    // From here on the decode reads the scans, once.
    progress.dropRead = request.bytesGivenOver;
    jpeg_start_decompress(&cinfo);
    const qsizetype stripLine = qsizetype(cinfo.output_width) * 4;
    while (request.orientation == 1 && cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = request.image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        const int first = int(cinfo.output_scanline);
        int rows = 0;
        while (rows < stripRows && cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = request.strip.data() + rows * stripLine;
            rows += int(jpeg_read_scanlines(&cinfo, &row, 1));
        }
        writeStrip(request, cinfo, first, rows);
    }
    // The rest of the file (up to its end marker) is not needed.
    jpeg_destroy_decompress(&cinfo);
    request.coefficients.release();
    request.strip = {};
}

QImage finish(Request &request, JpegRefusal *refusal)
{
    if (refusal)
        *refusal = request.refusal;
    return std::move(request.image);
}

} // namespace

ReducedJpeg decodeJpegReduced(const QByteArray &data, QSize view, JpegRefusal *refusal,
    JpegCmykSamples *cmyk, bool bytesGivenOver, const JpegMarkers *markers)
{
    const JpegMarkers walked = markers ? JpegMarkers() : walkJpegMarkers(data);
    Request request(data, markers ? *markers : walked, view.isValid() ? view : QSize(0, 0));
    request.cmyk = cmyk;
    request.bytesGivenOver = bytesGivenOver;
    decode(request);
    const QSize full = request.fullSize;
    return { finish(request, refusal), full };
}

QImage decodeJpegUpright(const QByteArray &data, JpegRefusal *refusal, JpegCmykSamples *cmyk,
    bool bytesGivenOver, const JpegMarkers *markers)
{
    const JpegMarkers walked = markers ? JpegMarkers() : walkJpegMarkers(data);
    Request request(data, markers ? *markers : walked, QSize());
    request.cmyk = cmyk;
    request.bytesGivenOver = bytesGivenOver;
    decode(request);
    return finish(request, refusal);
}

} // namespace pictures
