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

// A packed 8-bit DIB of one row: `colours` table entries written (biClrUsed
// as given, 0 meaning all 256), then the palette indices of the row.
inline QByteArray indexedDib(
    const QVector<QRgb> &colours, const QVector<std::uint8_t> &row, std::uint32_t colorsUsed = 0)
{
    QByteArray b;
    put32(b, 40);
    put32(b, std::uint32_t(row.size()));
    put32(b, 1);
    put16(b, 1);
    put16(b, 8);
    for (std::uint32_t v : { 0u, 0u, 0u, 0u, colorsUsed, 0u })
        put32(b, v);
    for (QRgb c : colours)
        put32(b, c & 0xFFFFFF);
    QByteArray line;
    for (std::uint8_t index : row)
        line.append(char(index));
    line.append(QByteArray((4 - line.size() % 4) % 4, '\0'));
    return b + line;
}

} // namespace metafile_test
