#pragma once

#include "device_context.h"

#include <QRect>
#include <QRectF>

#include <cstddef>

namespace pictures::metafile {

// What the EMF header tells: the frame (0.01 mm) and the reference device.
struct EmfLayout {
    QRect frame; // rclFrame, hundredths of a millimetre
    QRectF frameInDevice; // the frame in reference-device pixels
    double deviceUnitsPerMm = 96 / 25.4;
    int handleCount = 0;
    bool emfPlusOnly = false; // an EMF+ header that does not promise GDI records
};

// The data is followed by kReadPadding zero bytes past `size`.
EmfLayout readEmfLayout(const char *data, std::size_t size);

// Plays the GDI records of an EMF onto the device context; EMF+ records are
// skipped. Refuses a file that carries EMF+ drawing and nothing else.
void playEmf(const char *data, std::size_t size, const EmfLayout &layout, DeviceContext &dc);

} // namespace pictures::metafile
