#pragma once

#include "forms/runtime_error.h"

#include <QElapsedTimer>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace pictures::metafile {

// What a metafile may ask of the player. A file over these limits is refused
// rather than drawn for minutes or allowed to exhaust memory.
inline constexpr int kMaxImageSide = 16384; // pixels
inline constexpr std::int64_t kMaxImagePixels = 64LL << 20; // 64 megapixels
// A page may be larger than an image held whole: a view draws only the part
// of it that is seen.
inline constexpr int kMaxPageSide = 32767; // pixels at 96 an inch
inline constexpr std::int64_t kMaxPointsPerShape = 500'000; // vertices in one record
inline constexpr std::int64_t kMaxPointsPerFile = 4'000'000; // vertices in all records
inline constexpr std::int64_t kMaxBitmapPixels = 64LL << 20; // one embedded bitmap
inline constexpr int kMaxBitmapSide = 32768; // pixels
inline constexpr int kMaxSavedStates = 4096; // SaveDC nesting
// The pictures a file's images decode (EMF+ images, the bitmaps of its
// bitmap records) and the metafiles inside it are drawn into, together.
inline constexpr std::int64_t kMaxImagePixelsPerFile = 2 * kMaxBitmapPixels;
// An embedded bitmap is decoded at the size it is drawn at, and at most at
// the picture's own size or this many pixels, where that is more.
inline constexpr std::int64_t kMaxShownBitmapPixels = 4LL << 20;
inline constexpr int kMaxNestedMetafiles = 4; // metafiles in metafiles, this deep
inline constexpr qint64 kMaxPlayMilliseconds = 1000; // wall clock for one file
// QPainter's anti-aliasing rasteriser slows down sharply on shapes with long
// outlines or many edges across each row; such shapes are filled without it
// (the scanline rasteriser does about 15 million edge-row crossings a second).
inline constexpr double kMaxSmoothOutline = 150'000; // pixels of outline in one shape
inline constexpr double kMaxSmoothEdgesPerRow = 64; // average edges crossing a row
inline constexpr double kMaxCrossingsPerFile = 15e6; // edge-row crossings of all shapes
// Zero bytes kept after the file's data: libuemf's decoders read a record's
// fixed fields before anyone can check the record is long enough for them.
inline constexpr std::size_t kReadPadding = 256;

[[noreturn]] void refuseCorrupt(const QString &what);
[[noreturn]] void refuseTooComplex(const QString &what);

// A record that cannot be drawn (a bitmap that does not fit its record, and
// the like). The record loops leave it out and draw the rest; a file in which
// nothing else draws is refused with the first such record's fault.
class DamagedRecord : public forms::RuntimeError {
public:
    using forms::RuntimeError::RuntimeError;
};
[[noreturn]] void refuseRecord(const QString &what);

// What the record loops keep of the damaged records they left out.
class DamagedRecords {
public:
    void add(const QString &message)
    {
        if (first_.isEmpty())
            first_ = message;
    }
    // Refuses a file whose only drawing was damaged.
    void refuseIfNothingElseDrew(bool drew) const
    {
        if (!first_.isEmpty() && !drew)
            throw DamagedRecord(first_);
    }

private:
    QString first_;
};

// Counts the work a file asks for and stops it once it is absurd.
class WorkBudget {
public:
    WorkBudget() { clock_.start(); }

    void spendPoints(std::int64_t count);
    void spendCrossings(double count);
    void spendImagePixels(std::int64_t count);
    void checkClock() const;
    // A metafile inside the file starts and ends; false past the deepest.
    // The metafiles inside share the file's budget.
    bool enterNested();
    void leaveNested() { --nesting_; }

private:
    std::int64_t points_ = 0;
    double crossings_ = 0;
    std::int64_t imagePixels_ = 0;
    int nesting_ = 0;
    QElapsedTimer clock_;
};

} // namespace pictures::metafile
