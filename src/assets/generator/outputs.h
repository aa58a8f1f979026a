#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace assetgen {

void writeWindowAssets(const QString &assetsDir, const QString &pngDir);
// The icon of the menu entry, for the desktop's icon theme: the window icon's
// design at every size a desktop asks for, as lumarvo-<size>.png, and as
// lumarvo.svg.
inline constexpr int menuIconSizes[] = { 16, 24, 32, 48, 64, 128, 256 };
void writeMenuIcons(const QString &iconsDir);
void writeSamples(const QString &samplesDir, const QString &pngDir);

// Writing helpers that throw std::runtime_error naming the file on failure.
void saveImage(const QImage &image, const QString &path, const char *format, int quality = -1);
void saveBytes(const QByteArray &bytes, const QString &path);

} // namespace assetgen
