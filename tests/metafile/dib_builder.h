/*
 * Builds an uncompressed bitmap in memory, header then pixels with no file header, and lets a
 * caller declare a size that disagrees with the pixels.
 */
#pragma once

#include "metafile_builders.h"

#include <QColor>
#include <QVector>

namespace metafile_test {

// A packed 24-bit DIB; rows are given top first and stored bottom first.
inline QByteArray packedDib(int width, const QVector<QVector<QRgb>> &rowsTopFirst,
    std::uint32_t headerSize = 40, std::int32_t declaredWidth = 0)
{
    const int height = int(rowsTopFirst.size());
    QByteArray b;
    put32(b, headerSize);
    put32(b, std::uint32_t(declaredWidth ? declaredWidth : width));
    put32(b, std::uint32_t(height));
    put16(b, 1);
    put16(b, 24);
    // With these the header takes 40 bytes, whatever headerSize claims.
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    // Rows are padded to four bytes: width 2 gives 6 bytes, rounded up to 8.
    const int stride = (width * 3 + 3) / 4 * 4;
    for (int row = height - 1; row >= 0; --row) {
        QByteArray line;
        for (QRgb c : rowsTopFirst[row]) {
            line.append(char(qBlue(c)));
            line.append(char(qGreen(c)));
            line.append(char(qRed(c)));
        }
        line.append(QByteArray(stride - line.size(), '\0'));
        b.append(line);
    }
    return b;
}

} // namespace metafile_test
