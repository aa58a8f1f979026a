#pragma once

#include "device_context.h"

#include <QByteArray>
#include <QRectF>

#include <optional>

namespace pictures::metafile {

// What the start of a WMF tells: where its records begin, and the frame the
// picture covers in its own units.
struct WmfLayout {
    std::size_t firstRecord = 0;
    int objectCount = 0;
    QRectF frame; // logical units of the file
    double unitsPerInch = 1440; // for the natural size
};

// The data is followed by kReadPadding zero bytes past `size`.
// Reads the placeable header (if any) and the WMF header. For a plain WMF the
// frame is the first SetWindowOrg/SetWindowExt, or the drawing's bounds.
WmfLayout readWmfLayout(const char *data, std::size_t size);

// The EMF a WMF carries in its comment escapes (META_ESCAPE_ENHANCED_METAFILE,
// as office suites write one beside the WMF records), followed by
// kReadPadding zero bytes; empty when there is none or its pieces do not
// add up to the size they announce.
QByteArray embeddedEmf(const char *data, std::size_t size, const WmfLayout &layout);

// Plays the records of a WMF onto the device context.
void playWmf(const char *data, std::size_t size, const WmfLayout &layout, DeviceContext &dc);

} // namespace pictures::metafile
