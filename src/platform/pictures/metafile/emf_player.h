#pragma once

#include "device_context.h"

#include <QRect>
#include <QRectF>

#include <cstddef>

namespace pictures::metafile {

// What the EMF header tells: the frame (0.01 mm) and the reference device.
struct EmfLayout {
    QRect frame; // rclFrame, hundredths of a millimetre
    QSizeF frameSizeMm; // its width and height, both ends counted
    QRectF frameInDevice; // the frame in reference-device pixels
    double deviceUnitsPerMm = 96 / 25.4;
    int handleCount = 0;
};

// The data is followed by kReadPadding zero bytes past `size`.
EmfLayout readEmfLayout(const char *data, std::size_t size);

// Plays an EMF onto the device context: its EMF+ records, and the GDI records
// that are not their stand-ins; with ignoreEmfPlus, the GDI records alone.
// Returns false when the file's EMF+ part drew nothing while GDI drawing was
// passed over for it: such a file is drawn again from its GDI records.
bool playEmf(const char *data, std::size_t size, const EmfLayout &layout, DeviceContext &dc,
    bool ignoreEmfPlus = false);

} // namespace pictures::metafile
