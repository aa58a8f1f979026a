#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace assetgen {

void writeWindowAssets(const QString &assetsDir, const QString &pngDir);
void writeSamples(const QString &samplesDir, const QString &pngDir);

// Writing helpers that throw std::runtime_error naming the file on failure.
void saveImage(const QImage &image, const QString &path, const char *format, int quality = -1);
void saveBytes(const QByteArray &bytes, const QString &path);

} // namespace assetgen
