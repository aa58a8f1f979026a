#include "wmf_player.h"

#include "dib.h"
#include "text_decoding.h"
#include "wmf_records.h"

#include <array>
#include <cstring>
#include <functional>

namespace pictures::metafile {

using namespace wmf;

namespace {

// Read as little-endian, so a placeable file starts with the bytes D7 CD C6 9A.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::size_t kPlaceableBytes = 22;
constexpr std::size_t kHeaderBytes = 18;

// Walks the records after the header, refusing a file whose framing is broken.
// The buffer holds zero padding after `end`, so the decoders' fixed-size reads
// of a short last record stay inside it.
void forEachRecord(const char *begin, std::size_t end, std::size_t first,
    const std::function<bool(const Record &)> &visit, WorkBudget *budget)
{
    std::size_t offset = first;
    while (offset < end) {
        // The scans for the frame and for an embedded EMF pass no budget; playWmf does, so the
        // time limit is tested before each record it plays.
        if (budget)
            budget->checkClock();
        // The size and type are read next, so the record head must lie inside the data itself, not
        // just inside the padding.
        if (end - offset < kRecordHead)
            refuseCorrupt(QStringLiteral("запись выходит за конец файла"));
        const char *record = begin + offset;
        // The size counts 16-bit words and includes the head. It is widened to 64 bits before
        // doubling, so even 0xFFFFFFFF words gives 8589934590 bytes instead of wrapping to a small
        // number that would pass the checks below.
        const std::uint64_t words = qFromLittleEndian<std::uint32_t>(record);
        const std::uint64_t bytes = words * 2;
        // Three words are the 32-bit size and the 16-bit type. A size of zero would also leave the
        // offset where it is and loop without end.
        if (words < 3)
            refuseCorrupt(QStringLiteral("запись нулевой длины"));
        if (bytes > end - offset)
            refuseCorrupt(QStringLiteral("запись выходит за конец файла"));
        // libuemf works out the record's length by itself; the two results must agree before its
        // getters are used on the record.
        if (U_WMRRECSAFE_get(record, begin + end) != bytes)
            refuseCorrupt(QStringLiteral("запись выходит за конец файла"));
        const int type = U_WMRTYPE(record);
        // The end record is not passed on, and bytes behind it are not looked at. Data that stops
        // exactly at a record's end without one also finishes the walk normally.
        if (type == U_WMR_EOF)
            return;
        if (!visit(Record { record, std::size_t(bytes), type }))
            return;
        offset += std::size_t(bytes);
    }
}

// What the bounds of text are guessed from: the last font made and the
// text alignment (no text is measured before the picture is drawn).
struct TextGuess {
    double height = 16; // a line's; the system font's, without a font of the file's
    std::uint16_t align = 0;
};

// Where a line of `chars` characters at `at` lies, `width` wide when the file
// gives its advances (0: each character guessed at 0.6 of the height).
QRectF guessTextBox(QPointF at, int chars, double width, const TextGuess &text)
{
    const double h = text.height;
    const double w = width > 0 ? width : chars * h * 0.6;
    double left = at.x();
    if ((text.align & 0x0006) == 0x0006) // TA_CENTER
        left -= w / 2;
    else if (text.align & 0x0002) // TA_RIGHT
        left -= w;
    double top = at.y();
    if ((text.align & 0x0018) == 0x0018) // TA_BASELINE
        top -= 0.8 * h;
    else if (text.align & 0x0008) // TA_BOTTOM
        top -= h;
    return QRectF(left, top, w, h);
}

// The points a record draws at, for the bounds of a plain WMF without a window.
void addBounds(const Record &r, QRectF &bounds, TextGuess &text)
{
    auto add = [&bounds](const QRectF &rect) {
        const QRectF n = rect.normalized();
        bounds = bounds.isNull() ? n : bounds.united(n);
    };
    U_RECT16 rect;
    U_POINT16 a;
    U_POINT16 b;
    uint16_t count = 0;
    const char *points = nullptr;
    switch (r.type) {
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE:
        if ((r.type == U_WMR_POLYGON ? U_WMRPOLYGON_get(r.data, &count, &points)
                                     : U_WMRPOLYLINE_get(r.data, &count, &points))
            && 8 + std::size_t(count) * 4 <= r.size && count > 0)
            add(readPoints(points, count).boundingRect());
        break;
    case U_WMR_RECTANGLE:
        if (U_WMRRECTANGLE_get(r.data, &rect))
            add(rectOf(rect));
        break;
    case U_WMR_ELLIPSE:
        if (U_WMRELLIPSE_get(r.data, &rect))
            add(rectOf(rect));
        break;
    case U_WMR_MOVETO:
    case U_WMR_LINETO:
        if (U_WMRLINETO_get(r.data, &a))
            add(QRectF(QPointF(a.x, a.y), QSizeF(0, 0)));
        break;
    case U_WMR_ARC:
    case U_WMR_PIE:
    case U_WMR_CHORD:
        if (U_WMRARC_get(r.data, &a, &b, &rect))
            add(rectOf(rect));
        break;
    case U_WMR_CREATEFONTINDIRECT:
        if (r.size >= kRecordHead + 2 && s16(r.data + kRecordHead) != 0) {
            // A negative height is the characters' (the line's is about a
            // fifth more), a positive one the line's.
            const int height = s16(r.data + kRecordHead);
            text.height = height < 0 ? -1.2 * height : height;
        }
        break;
    case U_WMR_SETTEXTALIGN:
        if (r.size >= kRecordHead + 2)
            text.align = u16(r.data + kRecordHead);
        break;
    case U_WMR_TEXTOUT: {
        // The length, the string (padded to a word), then y and x.
        if (r.size < kRecordHead + 2)
            break;
        const int chars = s16(r.data + kRecordHead);
        const std::size_t at = kRecordHead + 2 + ((std::size_t(std::max(chars, 0)) + 1) & ~1u);
        if (chars > 0 && at + 4 <= r.size)
            add(guessTextBox(QPointF(s16(r.data + at + 2), s16(r.data + at)), chars, 0, text));
        break;
    }
    case U_WMR_EXTTEXTOUT: {
        // y, x, the length, the options, a rectangle where they ask for one,
        // the string (padded to a word), then an advance for each character.
        if (r.size < kRecordHead + 8)
            break;
        const int chars = s16(r.data + kRecordHead + 4);
        const std::uint16_t options = u16(r.data + kRecordHead + 6);
        const bool boxed = options & (gdi::EtoOpaque | gdi::EtoClipped);
        const std::size_t string = kRecordHead + 8 + (boxed ? 8 : 0);
        const std::size_t dx = string + ((std::size_t(std::max(chars, 0)) + 1) & ~1u);
        if (chars <= 0 || dx > r.size)
            break;
        double width = 0;
        if (dx + std::size_t(chars) * 2 <= r.size)
            for (int i = 0; i < chars; ++i)
                width += s16(r.data + dx + 2 * i);
        add(guessTextBox(QPointF(s16(r.data + kRecordHead + 2), s16(r.data + kRecordHead)), chars,
            std::abs(width), text));
        if (options & gdi::EtoOpaque) // the box is filled with the background
            add(QRectF(QPointF(s16(r.data + kRecordHead + 8), s16(r.data + kRecordHead + 10)),
                QPointF(s16(r.data + kRecordHead + 12), s16(r.data + kRecordHead + 14))));
        break;
    }
    default:
        break;
    }
}

// Records that draw on the picture (the others set up how they draw).
bool drawsSomething(int type)
{
    switch (type) {
    case U_WMR_LINETO:
    case U_WMR_RECTANGLE:
    case U_WMR_ROUNDRECT:
    case U_WMR_ELLIPSE:
    case U_WMR_ARC:
    case U_WMR_PIE:
    case U_WMR_CHORD:
    case U_WMR_SETPIXEL:
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE:
    case U_WMR_POLYPOLYGON:
    case U_WMR_TEXTOUT:
    case U_WMR_EXTTEXTOUT:
    case U_WMR_PATBLT:
    case U_WMR_STRETCHDIB:
    case U_WMR_DIBSTRETCHBLT:
    case U_WMR_DIBBITBLT:
    case U_WMR_SETDIBTODEV:
    case U_WMR_BITBLT:
    case U_WMR_STRETCHBLT:
    case U_WMR_FILLREGION:
    case U_WMR_PAINTREGION:
    case U_WMR_FRAMEREGION:
    case U_WMR_INVERTREGION:
        return true;
    default:
        return false;
    }
}

// The window of a plain WMF is read in the units of the mapping mode set
// before it: the metric and English modes and twips have their own, MM_TEXT
// is device pixels (96 an inch); with no mode, or a scalable one, the window
// is taken as a placeable file of 1440 units an inch would be.
double windowUnitsPerInch(int mapMode)
{
    // A window 2540 units wide is 10 inches in MM_LOMETRIC (2540 / 254) but 1 inch in MM_HIMETRIC,
    // so the mode decides the natural size.
    switch (mapMode) {
    case gdi::MmText:
        return 96;
    case gdi::MmLoMetric:
        return 254;
    case gdi::MmHiMetric:
        return 2540;
    case gdi::MmLoEnglish:
        return 100;
    case gdi::MmHiEnglish:
        return 1000;
    default: // MM_TWIPS, the scalable modes and none
        return 1440;
    }
}

} // namespace

namespace wmf {

// Which function plays each record type. A type left out draws nothing:
// escapes, palette animation, flood fills and the like.
WmfPlayer::Handler WmfPlayer::handlerFor(int type)
{
    struct Entry {
        int type;
        Handler handler;
    };
    static constexpr Entry kEntries[] = {
        { U_WMR_SETBKCOLOR, &WmfPlayer::setBkColor },
        { U_WMR_SETTEXTCOLOR, &WmfPlayer::setTextColor },
        { U_WMR_SETBKMODE, &WmfPlayer::setBkMode },
        { U_WMR_SETMAPMODE, &WmfPlayer::setMapMode },
        { U_WMR_SETROP2, &WmfPlayer::setRop2 },
        { U_WMR_SETPOLYFILLMODE, &WmfPlayer::setPolyFillMode },
        { U_WMR_SETTEXTALIGN, &WmfPlayer::setTextAlign },
        { U_WMR_SETTEXTCHAREXTRA, &WmfPlayer::setTextCharExtra },
        { U_WMR_SETWINDOWORG, &WmfPlayer::setWindowOrg },
        { U_WMR_SETWINDOWEXT, &WmfPlayer::setWindowExt },
        { U_WMR_SETVIEWPORTORG, &WmfPlayer::setViewportOrg },
        { U_WMR_SETVIEWPORTEXT, &WmfPlayer::setViewportExt },
        { U_WMR_OFFSETWINDOWORG, &WmfPlayer::offsetWindowOrg },
        { U_WMR_OFFSETVIEWPORTORG, &WmfPlayer::offsetViewportOrg },
        { U_WMR_SCALEWINDOWEXT, &WmfPlayer::scaleWindowExt },
        { U_WMR_SCALEVIEWPORTEXT, &WmfPlayer::scaleViewportExt },
        { U_WMR_SAVEDC, &WmfPlayer::saveDc },
        { U_WMR_RESTOREDC, &WmfPlayer::restoreDc },
        { U_WMR_MOVETO, &WmfPlayer::moveTo },
        { U_WMR_LINETO, &WmfPlayer::lineTo },
        { U_WMR_EXCLUDECLIPRECT, &WmfPlayer::excludeClipRect },
        { U_WMR_INTERSECTCLIPRECT, &WmfPlayer::intersectClipRect },
        { U_WMR_OFFSETCLIPRGN, &WmfPlayer::offsetClipRgn },
        { U_WMR_RECTANGLE, &WmfPlayer::rectangle },
        { U_WMR_ROUNDRECT, &WmfPlayer::roundRect },
        { U_WMR_ELLIPSE, &WmfPlayer::ellipse },
        { U_WMR_ARC, &WmfPlayer::arc },
        { U_WMR_PIE, &WmfPlayer::pie },
        { U_WMR_CHORD, &WmfPlayer::chord },
        { U_WMR_SETPIXEL, &WmfPlayer::setPixel },
        { U_WMR_POLYGON, &WmfPlayer::polygonOrPolyline },
        { U_WMR_POLYLINE, &WmfPlayer::polygonOrPolyline },
        { U_WMR_POLYPOLYGON, &WmfPlayer::drawPolyPolygon },
        { U_WMR_TEXTOUT, &WmfPlayer::textOut },
        { U_WMR_EXTTEXTOUT, &WmfPlayer::extTextOut },
        { U_WMR_PATBLT, &WmfPlayer::patBlt },
        { U_WMR_STRETCHDIB, &WmfPlayer::drawBitmap },
        { U_WMR_DIBSTRETCHBLT, &WmfPlayer::drawBitmap },
        { U_WMR_DIBBITBLT, &WmfPlayer::drawBitmap },
        { U_WMR_SETDIBTODEV, &WmfPlayer::drawBitmap },
        { U_WMR_BITBLT, &WmfPlayer::drawBitmap },
        { U_WMR_STRETCHBLT, &WmfPlayer::drawBitmap },
        { U_WMR_SELECTOBJECT, &WmfPlayer::selectObject },
        { U_WMR_SELECTPALETTE, &WmfPlayer::selectPalette },
        { U_WMR_SELECTCLIPREGION, &WmfPlayer::selectClipRegion },
        { U_WMR_DELETEOBJECT, &WmfPlayer::deleteObject },
        { U_WMR_CREATEPENINDIRECT, &WmfPlayer::createPenIndirect },
        { U_WMR_CREATEBRUSHINDIRECT, &WmfPlayer::createBrushIndirect },
        { U_WMR_DIBCREATEPATTERNBRUSH, &WmfPlayer::dibCreatePatternBrush },
        { U_WMR_CREATEPATTERNBRUSH, &WmfPlayer::placeholderObject },
        { U_WMR_CREATEFONTINDIRECT, &WmfPlayer::createFont },
        { U_WMR_CREATEPALETTE, &WmfPlayer::createPalette },
        { U_WMR_SETPALENTRIES, &WmfPlayer::setPalEntries },
        { U_WMR_CREATEREGION, &WmfPlayer::createRegion },
        { U_WMR_FILLREGION, &WmfPlayer::regionRecord },
        { U_WMR_PAINTREGION, &WmfPlayer::regionRecord },
        { U_WMR_FRAMEREGION, &WmfPlayer::regionRecord },
        { U_WMR_INVERTREGION, &WmfPlayer::regionRecord },
        { U_WMR_CREATEBITMAPINDIRECT, &WmfPlayer::placeholderObject },
        { U_WMR_CREATEBITMAP, &WmfPlayer::placeholderObject },
    };
    static constexpr auto kTable = [] {
        std::array<Handler, U_WMR_MAX + 1> table {};
        for (const Entry &e : kEntries) {
            if (e.type < 0 || std::size_t(e.type) >= table.size() || table[std::size_t(e.type)])
                throw "each record type has one handler"; // stops the build
            table[std::size_t(e.type)] = e.handler;
        }
        return table;
    }();
    return type >= 0 && std::size_t(type) < kTable.size() ? kTable[std::size_t(type)] : nullptr;
}

bool WmfPlayer::play(const Record &r)
{
    if (const Handler handler = handlerFor(r.type))
        (this->*handler)(r);
    return true;
}

} // namespace wmf

WmfLayout readWmfLayout(const char *data, std::size_t size)
{
    WmfLayout layout;
    const char *begin = data;
    const std::size_t end = size;
    U_WMRPLACEABLE placeable;
    U_WMRHEADER header;
    std::memset(&placeable, 0, sizeof placeable);
    std::memset(&header, 0, sizeof header);
    // wmfheader_get counts the placeable header twice when it checks the limit,
    // so it is given the padding as well and the real end is checked here.
    const bool isPlaceable = end >= 4 && qFromLittleEndian<std::uint32_t>(begin) == kPlaceableKey;
    const std::size_t headerStart = isPlaceable ? kPlaceableBytes : 0;
    if (end < headerStart + kHeaderBytes
        || wmfheader_get(begin, begin + end + kReadPadding, &placeable, &header) <= 0)
        refuseCorrupt(QStringLiteral("заголовок WMF выходит за конец файла"));
    if (header.Size16w != 9)
        refuseCorrupt(QStringLiteral("неверный размер заголовка WMF"));
    // The header gives the file's length in 16-bit words (some writers count the
    // placeable header in, some do not); a file shorter than that ended early.
    const std::uint64_t declaredBytes
        = 2 * (std::uint64_t(header.Sizew[0]) | (std::uint64_t(header.Sizew[1]) << 16));
    if (declaredBytes > end)
        refuseCorrupt(QStringLiteral("файл короче, чем сказано в заголовке"));
    layout.firstRecord = headerStart + kHeaderBytes;
    layout.objectCount = header.nObjects;

    if (isPlaceable) {
        layout.unitsPerInch = placeable.Inch;
        layout.frame = rectOf(placeable.Dst).normalized();
        return layout;
    }

    // A plain WMF: the first window set before anything is drawn, or the drawing's bounds.
    std::optional<QPointF> org;
    std::optional<QSizeF> ext;
    int mapMode = 0; // the mapping mode set before the window, if any
    QRectF bounds;
    TextGuess text;
    forEachRecord(
        begin, end, layout.firstRecord,
        [&](const Record &r) {
            U_POINT16 v;
            uint16_t mode = 0;
            if (r.type == U_WMR_SETMAPMODE && !ext && U_WMRSETMAPMODE_get(r.data, &mode))
                mapMode = mode;
            else if (r.type == U_WMR_SETWINDOWORG && !org && !ext
                && U_WMRSETWINDOWORG_get(r.data, &v))
                org = QPointF(v.x, v.y);
            else if (r.type == U_WMR_SETWINDOWEXT && !ext && U_WMRSETWINDOWEXT_get(r.data, &v)
                && v.x != 0 && v.y != 0)
                ext = QSizeF(v.x, v.y);
            else
                addBounds(r, bounds, text);
            return true;
        },
        nullptr);
    if (ext) {
        const QPointF o = org.value_or(QPointF(0, 0));
        layout.frame = QRectF(o, QSizeF(std::abs(ext->width()), std::abs(ext->height())));
        layout.unitsPerInch = windowUnitsPerInch(mapMode);
    } else {
        layout.frame = bounds;
        layout.unitsPerInch = 96;
    }
    return layout;
}

// Collects the pieces in file order and returns them only if they fit together exactly. Bad pieces
// give an empty result instead of refusing the file, so its WMF records can still be played;
// broken record framing is refused here too.
QByteArray embeddedEmf(const char *data, std::size_t size, const WmfLayout &layout)
{
    constexpr std::uint32_t kWmfComment = 0x43464D57u; // "WMFC"
    constexpr std::size_t kPieceHead = 44; // record head, escape fields and comment fields
    QByteArray emf;
    std::uint64_t total = 0;
    bool broken = false;
    forEachRecord(
        data, size, layout.firstRecord,
        [&](const Record &r) {
            // The fields below are read up to byte 44, so a shorter escape cannot be a piece and
            // is passed over.
            if (r.type != U_WMR_ESCAPE || r.size < kPieceHead)
                return true;
            const char *p = r.data;
            if (u16(p + 6) != 0x000F || qFromLittleEndian<std::uint32_t>(p + 10) != kWmfComment
                || qFromLittleEndian<std::uint32_t>(p + 14) != 1)
                return true;
            const std::uint64_t byteCount = u16(p + 8);
            const std::uint64_t piece = qFromLittleEndian<std::uint32_t>(p + 32);
            const std::uint64_t announced = qFromLittleEndian<std::uint32_t>(p + 40);
            // The first piece sets the size that the later ones must repeat.
            if (emf.isEmpty())
                total = announced;
            // The escape's data starts at byte 10 and the piece at byte 44, so 34 of the counted
            // bytes are fields: a byte count of 1034 allows a piece of at most 1000. A total
            // larger than the file is rejected, which also bounds the memory used.
            if (announced != total || total > size || byteCount < 34 || piece > byteCount - 34
                || kPieceHead + piece > r.size || std::uint64_t(emf.size()) + piece > total) {
                broken = true;
                return false;
            }
            emf.append(p + kPieceHead, qsizetype(piece));
            return true;
        },
        nullptr);
    // Pieces of 8192, 8192 and 616 bytes satisfy a total of 17000; if the last one is absent, the
    // size differs and nothing is returned.
    if (broken || emf.isEmpty() || std::uint64_t(emf.size()) != total)
        return QByteArray();
    // The result is a buffer of its own, so it needs its own padding for the decoders' fixed-size
    // reads.
    emf.append(QByteArray(qsizetype(kReadPadding), '\0'));
    return emf;
}

void playWmf(const char *data, std::size_t size, const WmfLayout &layout, DeviceContext &dc)
{
    WmfPlayer player(dc, layout.objectCount);
    DamagedRecords damaged;
    bool drew = false;
    forEachRecord(
        data, size, layout.firstRecord,
        [&](const Record &r) {
            try {
                const bool goOn = player.play(r);
                drew = drew || drawsSomething(r.type);
                return goOn;
            } catch (const DamagedRecord &e) {
                damaged.add(e.message());
                return true;
            }
        },
        &dc.budget());
    damaged.refuseIfNothingElseDrew(drew);
}

} // namespace pictures::metafile
