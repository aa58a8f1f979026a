// The EMF+ object table: objects arriving whole or in pieces, and the
// brushes, paths, regions, fonts and string formats read from them (pens in
// emfplus_pens.cpp, images in emfplus_images.cpp).

#include "emfplus_player.h"

#include "emfplus_path_gradient.h"
#include "emfplus_reader.h"
#include "emfplus_records.h"
#include "path_helpers.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <functional>

namespace pictures::metafile::emfplus {

namespace {

constexpr int kMaxRegionNodes = 256; // combining paths costs about the square of their size
// 64 MiB, the most that an object arriving in pieces may claim as its total.
constexpr std::size_t kMaxObjectBytes = 64u << 20;

// Bits of a font's style.
constexpr std::uint32_t kBold = 0x1;
constexpr std::uint32_t kItalic = 0x2;
constexpr std::uint32_t kUnderline = 0x4;
constexpr std::uint32_t kStrikeOut = 0x8;

// Bits of a string format's flags.
constexpr std::uint32_t kRightToLeft = 0x0001; // the text runs right to left
constexpr std::uint32_t kNoWrap = 0x1000; // lines are not wrapped at the layout's width

// A run of run-length coded point types: the type in its high byte, the count here.
constexpr std::uint16_t kRunLength = 0x3F;

// Paints one 8 by 8 tile that a texture brush then repeats. Lines are one pixel wide and placed so
// that they join across tile edges: the diagonal x == y leaves at (7, 7) and goes on at (0, 0) of
// the next tile. The format has alpha, so translucent hatch colours survive.
QImage hatchTile(int style, QColor fore, QColor back)
{
    QImage tile(8, 8, QImage::Format_ARGB32);
    tile.fill(back);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (style) {
            case 0: // horizontal
                on = y == 0;
                break;
            case 1: // vertical
                on = x == 0;
                break;
            case 2: // forward diagonal
                on = x == y;
                break;
            case 3: // backward diagonal
                on = x + y == 7;
                break;
            case 4: // cross
                on = x == 0 || y == 0;
                break;
            case 5: // diagonal cross
                on = x == y || x + y == 7;
                break;
            default: // the many percentage and pattern hatches: a fine checker
                on = (x + y) % 2 == 0;
                break;
            }
            if (on)
                tile.setPixelColor(x, y, fore);
        }
    return tile;
}

} // namespace

// Null for a number outside the table. The pointer leads into the table itself, so a later object
// record with the same number changes what it points to.
const PlusObject *EmfPlusPlayer::objectAt(int id) const
{
    if (id < 0 || id >= int(objects_.size()))
        return nullptr;
    return &objects_[std::size_t(id)];
}

// The value has two meanings, chosen by the flag: a colour, or a brush's number in the object
// table. As a colour it is laid out as alpha, red, green, blue from the top byte: 0x80FF0000 is
// red 255 at alpha 128. The brush is returned as a copy, and an empty result means that the number
// holds no brush.
std::optional<PlusBrush> EmfPlusPlayer::brushFor(std::uint16_t flags, std::uint32_t value) const
{
    if (flags & kSolidColour) {
        PlusBrush solid;
        solid.brush = QBrush(QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF),
            int(value & 0xFF), int(value >> 24)));
        return solid;
    }
    if (const PlusBrush *b = objectOf<PlusBrush>(int(value)))
        return *b;
    return std::nullopt;
}

// Stores one object in the table, replacing what was there. An object in pieces is collected in
// pending_, with pendingId_ and pendingTotal_ saying whose pieces they are; just one object can be
// in progress at a time. It is parsed when the total is reached or when a record for the same
// number comes without the continuation flag.
void EmfPlusPlayer::object(const Record &record)
{
    const std::uint16_t flags = record.flags;
    const char *data = record.data;
    const std::size_t size = record.size;
    const int id = flags & kObjectId;
    const int type = (flags & kObjectType) >> 8;
    if (id >= int(objects_.size()))
        return;
    if (flags & kContinued) {
        // One piece of an object too big for one record: TotalObjectSize, then the piece.
        Reader r(data, size);
        const std::uint64_t total = r.u32();
        // The total is only a claim, so it is held to the fixed limit and to the size of the file.
        // A bad one also drops the pieces gathered so far, and pendingId_ = -1 matches no object
        // number.
        if (!r.ok() || total > kMaxObjectBytes || total > fileSize_) {
            pendingId_ = -1;
            pending_.clear();
            return;
        }
        // Another number or another total means a new object, and the unfinished one is given up.
        if (pendingId_ != id || pendingTotal_ != total) {
            pendingId_ = id;
            pendingTotal_ = std::size_t(total);
            pending_.clear();
        }
        // Bytes beyond the total are cut off: with a total of 100 and two pieces of 60, the second
        // adds 40. This keeps pending_ from outgrowing pendingTotal_, so the unsigned subtraction
        // cannot wrap.
        const std::size_t piece = std::min(r.left(), pendingTotal_ - pending_.size());
        pending_.insert(pending_.end(), r.here(), r.here() + piece);
        if (pending_.size() >= pendingTotal_) {
            objects_[std::size_t(id)] = parseObject(type, pending_.data(), pending_.size(), 0);
            pendingId_ = -1;
            pending_.clear();
        }
        return;
    }
    if (pendingId_ == id && !pending_.empty()) {
        // The last piece of an object comes without the continuation flag.
        const std::size_t piece = std::min(size, pendingTotal_ - pending_.size());
        pending_.insert(pending_.end(), data, data + piece);
        // Parsed even if the pieces fall short of the total; the parser then decides whether the
        // data is enough.
        objects_[std::size_t(id)] = parseObject(type, pending_.data(), pending_.size(), 0);
        pendingId_ = -1;
        pending_.clear();
        return;
    }
    // An object that cannot be read is stored as empty, so drawing records do not go on using the
    // old object under this number.
    objects_[std::size_t(id)] = parseObject(type, data, size, 0);
}

// Each kind of object becomes one alternative of the variant; a failed parse or an unknown type
// leaves the switch and ends as std::monostate. Regions share the path's alternative, as both are
// a QPainterPath.
PlusObject EmfPlusPlayer::parseObject(int type, const char *data, std::size_t size, int) const
{
    switch (type) {
    case ObjBrush:
        if (auto b = parseBrush(data, size))
            return *b;
        break;
    case ObjPen:
        if (auto p = parsePen(data, size))
            return *p;
        break;
    case ObjPath:
        if (auto p = parsePath(data, size))
            return *p;
        break;
    case ObjRegion:
        if (auto p = parseRegion(data, size))
            return *p;
        break;
    case ObjImage:
        if (auto i = parseImage(data, size))
            return *i;
        break;
    case ObjFont: {
        Reader r(data, size);
        r.u32(); // version
        PlusFont f;
        f.emSize = r.f32();
        const int unit = int(r.u32());
        const std::uint32_t style = r.u32();
        r.u32(); // reserved
        const std::uint64_t length = r.u32();
        // The name's length counts 16-bit units, hence the doubling. Writing the size test as a
        // negation also turns away NaN, which a plain emSize <= 0 would let through.
        if (!r.ok() || length > 256 || !r.has(length * 2) || !(f.emSize > 0))
            break;
        for (std::uint64_t i = 0; i < length; ++i)
            f.family.append(QChar(r.u16()));
        // A size in world units stays; one in pixels, points... becomes world units.
        if (unit != 0)
            f.emSize *= unitToPixels(unit) / (unitToPixels(state_.pageUnit) * state_.pageScale);
        // The style is a set of independent bits, so a font can be bold and italic at once.
        f.bold = style & kBold;
        f.italic = style & kItalic;
        f.underline = style & kUnderline;
        f.strikeOut = style & kStrikeOut;
        return f;
    }
    case ObjStringFormat: {
        Reader r(data, size);
        r.u32(); // version
        const std::uint32_t flags = r.u32();
        r.u32(); // language
        PlusStringFormat f;
        f.alignment = int(r.u32());
        f.lineAlignment = int(r.u32());
        if (!r.ok())
            break;
        f.rightToLeft = flags & kRightToLeft;
        f.noWrap = flags & kNoWrap;
        return f;
    }
    default:
        break;
    }
    return std::monostate();
}

// Every case reads its fields in stored order from the one reader, and a short read is caught by
// the common check at the end. The result has a QBrush in brush; pathGradient, inPixels and
// clampTo tell fill when that brush alone is not enough.
std::optional<PlusBrush> EmfPlusPlayer::parseBrush(const char *data, std::size_t size) const
{
    Reader r(data, size);
    r.u32(); // version
    const std::uint32_t type = r.u32();
    PlusBrush b;
    switch (type) {
    case 0: // solid
        b.brush = QBrush(r.argb());
        break;
    case 1: { // hatch
        const int style = int(r.u32());
        const QColor fore = r.argb();
        const QColor back = r.argb();
        b.brush = QBrush(hatchTile(style, fore, back));
        // Tells fill to leave out the world transform, which would otherwise stretch the tile.
        b.inPixels = true;
        break;
    }
    case 4: { // linear gradient
        const std::uint32_t flags = r.u32();
        const std::int32_t wrap = r.i32();
        const QRectF rect = r.rectF();
        const QColor start = r.argb();
        const QColor end = r.argb();
        r.u32();
        r.u32();
        QTransform transform;
        // The matrix is present only with this flag, and it comes before any preset colours or
        // blend factors.
        if (flags & kBrushTransform)
            transform = r.matrix();
        // The gradient runs straight from the left edge to the right edge of the rectangle; any
        // slant comes from the brush transform.
        QLinearGradient gradient(rect.topLeft(), QPointF(rect.right(), rect.top()));
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        if (flags & kPresetColours) { // preset colours: positions then colours
            const std::uint64_t count = r.u32();
            // A stop takes 8 bytes, a 4-byte position and a 4-byte colour. If the count is zero,
            // too large or more than the data holds, the plain gradient from start to end stays.
            if (count > 0 && count <= 4096 && r.has(count * 8)) {
                QGradientStops stops;
                // All positions are stored ahead of all colours, so they have to be kept until the
                // colours are reached.
                std::vector<double> positions;
                for (std::uint64_t i = 0; i < count; ++i)
                    positions.push_back(std::clamp(r.f32(), 0.0, 1.0));
                for (std::uint64_t i = 0; i < count; ++i)
                    stops.append({ positions[std::size_t(i)], r.argb() });
                gradient.setStops(stops);
            }
        } else if (flags
            & kBlendFactors) { // blend factors: positions then factors of the end colour
            const std::uint64_t count = r.u32();
            if (count > 0 && count <= 4096 && r.has(count * 8)) {
                std::vector<double> positions;
                for (std::uint64_t i = 0; i < count; ++i)
                    positions.push_back(std::clamp(r.f32(), 0.0, 1.0));
                QGradientStops stops;
                for (std::uint64_t i = 0; i < count; ++i) {
                    const double f = std::clamp(r.f32(), 0.0, 1.0);
                    // Moves from the start colour towards the end colour by the factor, alpha
                    // included: from 0 to 200 with f = 0.25 gives 50.
                    auto mix = [f](int a, int b) { return int(std::lround(a + (b - a) * f)); };
                    stops.append({ positions[std::size_t(i)],
                        QColor(mix(start.red(), end.red()), mix(start.green(), end.green()),
                            mix(start.blue(), end.blue()), mix(start.alpha(), end.alpha())) });
                }
                gradient.setStops(stops);
            }
        }
        // Tiled: repeated; flipped: mirrored every other time.
        gradient.setSpread(wrap == 0     ? QGradient::RepeatSpread
                : wrap >= 1 && wrap <= 3 ? QGradient::ReflectSpread
                                         : QGradient::PadSpread);
        b.brush = QBrush(gradient);
        // Kept on the brush and not worked into the gradient, because fill combines it with the
        // world transform later.
        b.brush.setTransform(transform);
        break;
    }
    case 3: { // path gradient
        // The boundary path has the same layout as a path object, so the reader is lent
        // parsePathPoints to read it.
        auto gradient = readPathGradient(
            r, [this](const char *d, std::size_t n) { return parsePathPoints(d, n); });
        if (!gradient)
            return std::nullopt;
        // For lines and text: the gradient drawn once into a texture.
        b.brush = pathGradientBrush(*gradient, dc_.budget());
        // The gradient is moved from here, so the texture above has to be made first. fill paints
        // from this exact form when it is set.
        b.pathGradient = std::make_shared<const PathGradient>(std::move(*gradient));
        break;
    }
    case 2: { // texture: the image, tiled
        const std::uint32_t flags = r.u32();
        const std::int32_t wrap = r.i32();
        QTransform transform;
        if (flags & kBrushTransform)
            transform = r.matrix();
        // Checked before the rest of the data is handed on as an image.
        if (!r.ok())
            return std::nullopt;
        // Decoded at once, since a texture brush needs the pixels now and cannot wait for a drawn
        // size.
        auto image = parseImage(r.here(), r.left(), true);
        if (image && image->metafile) {
            // A metafile tile: drawn once, at its frame's size up to 1024 pixels a side.
            const QRectF frame = image->metafile->frame;
            // A frame of 2048 by 512 gives k = 0.5 and an image of 1024 by 256. A smaller frame
            // keeps k at 1 and is not enlarged.
            const double k = std::min(1.0, 1024 / std::max(frame.width(), frame.height()));
            image->image = renderNestedMetafile(*image->metafile, frame,
                QSize(std::max(1, int(std::lround(frame.width() * k))),
                    std::max(1, int(std::lround(frame.height() * k)))),
                dc_.budget());
            // Undoes the reduction, so the tile covers its full frame again: with k = 0.5 it is
            // scaled by 2 before the brush's own transform applies.
            transform = QTransform::fromScale(1 / k, 1 / k) * transform;
        }
        if (!image || image->image.isNull())
            return std::nullopt;
        // Wrap modes 1 and 2 each mirror the tile along one axis and 3 mirrors along both.
        b.brush = QBrush(flippedTile(image->image, wrap == 1 || wrap == 3, wrap == 2 || wrap == 3));
        b.brush.setTransform(transform);
        // Mode 4 does not repeat. The tile's area is recorded in the image's own pixels, and fill
        // maps it with the brush transform to clip the painting.
        if (wrap == 4)
            b.clampTo = QRectF(QPointF(0, 0), QSizeF(image->image.size()));
        break;
    }
    default:
        return std::nullopt;
    }
    if (!r.ok())
        return std::nullopt;
    return b;
}

// Reads points and their types without building a path, so that path objects and path gradients
// can share it. On success both lists have the same length, which parsePath relies on when it
// indexes them together.
std::optional<PathPoints> EmfPlusPlayer::parsePathPoints(const char *data, std::size_t size) const
{
    Reader r(data, size);
    r.u32(); // version
    const std::uint64_t count = r.u32();
    const std::uint32_t flags = r.u32();
    // The limit comes before any memory is reserved for the count.
    if (!r.ok() || count > std::uint64_t(kMaxPointsPerShape))
        return std::nullopt;
    if (flags & kRelative)
        return std::nullopt; // relative points are not drawn
    QPolygonF points;
    if (!r.points(count, flags & kCompressed, &points))
        return std::nullopt;
    dc_.budget().spendPoints(std::int64_t(count));
    // The point types, one byte each or run-length coded.
    std::vector<std::uint8_t> types;
    types.reserve(std::size_t(count));
    if (flags & kRunLengthTypes) {
        // Each 16-bit run holds a type in its high byte and a repeat count in its low six bits:
        // 0x0103 stands for three points of type 1. A run that goes past the number of points is
        // cut short.
        while (types.size() < count) {
            const std::uint16_t run = r.u16();
            if (!r.ok())
                return std::nullopt;
            const std::size_t length = std::size_t(run & kRunLength);
            const std::uint8_t type = std::uint8_t(run >> 8);
            for (std::size_t i = 0; i < length && types.size() < count; ++i)
                types.push_back(type);
            // An empty run adds no points and counts as broken data.
            if (length == 0)
                return std::nullopt;
        }
    } else {
        // One byte per point must be there, as the loop below reads straight from the data.
        if (!r.has(count))
            return std::nullopt;
        for (std::uint64_t i = 0; i < count; ++i)
            types.push_back(std::uint8_t(r.here()[i]));
    }
    return PathPoints { std::move(points), std::move(types) };
}

std::optional<QPainterPath> EmfPlusPlayer::parsePath(const char *data, std::size_t size) const
{
    const std::optional<PathPoints> stored = parsePathPoints(data, size);
    if (!stored)
        return std::nullopt;
    const QPolygonF &points = stored->points;
    const std::vector<std::uint8_t> &types = stored->types;
    QPainterPath path;
    for (std::size_t i = 0; i < std::size_t(points.size()); ++i) {
        const int kind = types[i] & kPointKind;
        // The first point opens a figure whatever its type says; otherwise Qt would begin the path
        // at (0, 0).
        if (kind == kStartPoint || i == 0) {
            path.moveTo(points[qsizetype(i)]);
        } else if (kind == kBezierPoint && i + 2 < std::size_t(points.size())) {
            path.cubicTo(points[qsizetype(i)], points[qsizetype(i + 1)], points[qsizetype(i + 2)]);
            // Three points are used up by the curve, two here and one by the loop. i now stands on
            // the curve's end point, which is where the close flag is looked for below. A Bezier
            // point without two more after it falls through to a straight line.
            i += 2;
        } else {
            path.lineTo(points[qsizetype(i)]);
        }
        if (types[i] & kCloseFigure)
            path.closeSubpath();
    }
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// Rebuilds the region by recursion: an operator is followed by its left operand and then its right
// one, each of which may be an operator again. All levels share one reader and one node counter,
// so the order of the calls is the order of the data. One bad node makes the whole region fail.
std::optional<QPainterPath> EmfPlusPlayer::parseRegion(const char *data, std::size_t size) const
{
    Reader r(data, size);
    r.u32(); // version
    r.u32(); // node count: the tree is walked instead, within its own limit
    int nodes = 0;
    // A finite square of 2e7 units a side stands for the infinite region, so that it can be
    // combined with others like any path.
    const QRectF infinite(-1e7, -1e7, 2e7, 2e7);
    std::function<std::optional<QPainterPath>(int)> node
        = [&](int depth) -> std::optional<QPainterPath> {
        // The depth limit protects the call stack, and the node limit holds for the whole tree and
        // not for each branch.
        if (++nodes > kMaxRegionNodes || depth > 64)
            return std::nullopt;
        dc_.budget().checkClock();
        const std::uint32_t type = r.u32();
        if (!r.ok())
            return std::nullopt;
        switch (type) {
        case 0x10000000: { // rectangle
            const QRectF rect = r.rectF();
            if (!r.ok())
                return std::nullopt;
            return rectPath(rect.normalized());
        }
        case 0x10000001: { // path
            const std::uint64_t bytes = r.u32();
            if (!r.has(bytes))
                return std::nullopt;
            auto path = parsePath(r.here(), std::size_t(bytes));
            // parsePath works with a reader of its own, so this one has to be moved past the
            // path's bytes to reach the next node.
            r.skip(bytes);
            return path;
        }
        case 0x10000002: // empty
            return QPainterPath();
        case 0x10000003: // infinite
            return rectPath(infinite);
        default: {
            if (type < 1 || type > 5)
                return std::nullopt;
            auto left = node(depth + 1);
            // The right operand is not read once the left has failed, because the reader's
            // position can no longer be relied on.
            auto right = left ? node(depth + 1) : std::nullopt;
            if (!left || !right)
                return std::nullopt;
            // Charged before the paths are combined, as that is the costly step.
            dc_.budget().spendPoints(left->elementCount() + right->elementCount());
            switch (type) {
            case 1:
                return left->intersected(*right);
            case 2:
                return left->united(*right);
            case 3:
                // Exclusive or: what is in either but not in both. For spans 0 to 10 and 5 to 15
                // this leaves 0 to 5 and 10 to 15.
                return left->united(*right).subtracted(left->intersected(*right));
            case 4:
                // The order of the operands matters here: with those spans, type 4 keeps 0 to 5 of
                // the left, while type 5 keeps 10 to 15 of the right.
                return left->subtracted(*right);
            default:
                return right->subtracted(*left);
            }
        }
        }
    };
    return node(0);
}

} // namespace pictures::metafile::emfplus
