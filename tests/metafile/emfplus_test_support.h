#pragma once

// What the EMF+ brush and image tests share: the records they write and a
// picture drawn from them.

#include "metafile_builders.h"
#include "record_codes.h"

#include "pictures/metafile/metafile.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>

namespace metafile_test {

inline constexpr std::uint32_t kVersion = 0xDBC01002u;
inline constexpr std::uint16_t kObject = 0x4008;
inline constexpr std::uint16_t kFillRects = 0x400A;
inline constexpr std::uint16_t kSolid = 0x8000;

// A colour expected at one pixel of the picture.
struct Probe {
    QPoint at;
    QColor colour;
};

// A picture of `size` pixels drawn by the EMF+ records alone.
inline QImage renderPlus(const EmfPlusRecords &plus, QSize size = QSize(100, 100))
{
    EmfBuilder b(size);
    b.raw(emf::Comment, plus.comment());
    return pictures::renderMetafile(b.bytes());
}

} // namespace metafile_test
