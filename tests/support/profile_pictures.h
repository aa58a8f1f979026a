#pragma once

// Small pictures of one colour patch in each format that can carry a colour
// profile, made in memory with the profile embedded as the format keeps it.

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace profile_pictures {

// A patch of Adobe RGB (172, 62, 61) is sRGB (199, 60, 58).
constexpr QRgb adobePatch = 0xffac3e3d;
constexpr QRgb patchInSrgb = 0xffc73c3a;

inline QByteArray adobeProfile()
{
    return QColorSpace(QColorSpace::AdobeRgb).iccProfile();
}

inline QByteArray srgbProfile()
{
    return QColorSpace(QColorSpace::SRgb).iccProfile();
}

inline void appendLe16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void appendLe32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The JPEG with the profile in APP2 segments of at most `chunk` bytes each,
// right after the start marker; `keepChunks` drops the later ones to make
// an incomplete set.
inline QByteArray withJpegProfile(
    const QByteArray &jpeg, const QByteArray &profile, int chunk = 65519, int keepChunks = 1 << 30)
{
    if (profile.isEmpty())
        return jpeg;
    QByteArray segments;
    const int count = int((profile.size() + chunk - 1) / chunk);
    for (int i = 0; i < count && i < keepChunks; ++i) {
        const QByteArray part = profile.mid(qsizetype(i) * chunk, chunk);
        const quint16 length = quint16(2 + 12 + 2 + part.size());
        segments.append("\xff\xe2", 2);
        segments.append(char(length >> 8)).append(char(length & 0xff));
        segments.append("ICC_PROFILE\0", 12);
        segments.append(char(i + 1)).append(char(count));
        segments.append(part);
    }
    return jpeg.left(2) + segments + jpeg.mid(2);
}

// A JPEG of the picture at the best quality (a grey picture makes a JPEG of
// one grey channel).
inline QByteArray jpegOf(const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    writer.write(image);
    return jpeg;
}

// A JPEG of the patch with the profile, as above.
inline QByteArray jpegWith(const QByteArray &profile, int chunk = 65519, int keepChunks = 1 << 30,
    QSize size = QSize(16, 16))
{
    QImage patch(size, QImage::Format_RGB32);
    patch.fill(adobePatch);
    return withJpegProfile(jpegOf(patch), profile, chunk, keepChunks);
}

// A 24-bit BMP of the patch (4 × 2 unless told) with a BITMAPV4HEADER (108
// bytes) or BITMAPV5HEADER (124) whose colour space is `type` with its
// endpoints and gammas (36 + 12 bytes, zero where empty), and a V5 header's
// profile embedded after the pixels.
inline QByteArray bmpWithSpace(quint32 headerSize, quint32 type,
    const QByteArray &endpointsAndGammas, const QByteArray &profile, QSize size = QSize(4, 2))
{
    const int width = size.width(), height = size.height();
    QByteArray pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.append(char(qBlue(adobePatch)))
                .append(char(qGreen(adobePatch)))
                .append(char(qRed(adobePatch)));
        pixels.append((4 - width * 3 % 4) % 4, '\0'); // rows end on four bytes
    }
    QByteArray header;
    appendLe32(header, headerSize);
    appendLe32(header, width);
    appendLe32(header, height);
    appendLe16(header, 1);
    appendLe16(header, 24);
    appendLe32(header, 0); // BI_RGB
    appendLe32(header, quint32(pixels.size()));
    appendLe32(header, 2835);
    appendLe32(header, 2835);
    appendLe32(header, 0);
    appendLe32(header, 0);
    for (int i = 0; i < 4; ++i) // no masks with BI_RGB
        appendLe32(header, 0);
    appendLe32(header, type);
    header.append(endpointsAndGammas.leftJustified(36 + 12, '\0', true));
    if (headerSize >= 124) {
        appendLe32(header, 4); // LCS_GM_IMAGES
        appendLe32(header, profile.isEmpty() ? 0 : quint32(124 + pixels.size()));
        appendLe32(header, quint32(profile.size()));
        appendLe32(header, 0);
    }
    EXPECT_EQ(header.size(), qsizetype(headerSize));
    QByteArray file("BM");
    appendLe32(file, quint32(14 + header.size() + pixels.size() + profile.size()));
    appendLe32(file, 0);
    appendLe32(file, quint32(14 + header.size()));
    return file + header + pixels + profile;
}

// A BMP of the patch with a V5 header: the profile embedded, or sRGB.
inline QByteArray bmpWith(const QByteArray &profile, QSize size = QSize(4, 2))
{
    return bmpWithSpace(124, profile.isEmpty() ? 0x73524742 : 0x4D424544, // 'sRGB' or 'MBED'
        QByteArray(), profile, size);
}

// A 1 × 1 GIF whose only colour is the patch, with the profile in an
// "ICCRGBG1" application extension before the image.
inline QByteArray gifWith(const QByteArray &profile)
{
    QByteArray gif("GIF89a");
    appendLe16(gif, 1);
    appendLe16(gif, 1);
    gif.append(char(0x80)).append('\0').append('\0'); // a global table of two colours
    gif.append(char(qRed(adobePatch)))
        .append(char(qGreen(adobePatch)))
        .append(char(qBlue(adobePatch)));
    gif.append(3, '\0');
    if (!profile.isEmpty()) {
        gif.append("\x21\xff\x0b", 3).append("ICCRGBG1012");
        for (qsizetype at = 0; at < profile.size(); at += 255) {
            const QByteArray part = profile.mid(at, 255);
            gif.append(char(part.size())).append(part);
        }
        gif.append('\0');
    }
    gif.append(',');
    appendLe16(gif, 0);
    appendLe16(gif, 0);
    appendLe16(gif, 1);
    appendLe16(gif, 1);
    gif.append('\0');
    gif.append("\x02\x02\x44\x01\x00", 5); // code size 2: clear, 0, end
    gif.append(';');
    return gif;
}

// An icon whose one image is a PNG of the patch carrying the profile.
inline QByteArray icoWith(const QByteArray &profile)
{
    QImage patch(16, 16, QImage::Format_ARGB32);
    patch.fill(adobePatch);
    if (!profile.isEmpty())
        patch.setColorSpace(QColorSpace::fromIccProfile(profile));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    patch.save(&buffer, "PNG");
    QByteArray ico;
    appendLe16(ico, 0);
    appendLe16(ico, 1);
    appendLe16(ico, 1);
    ico.append(char(16)).append(char(16)).append('\0').append('\0');
    appendLe16(ico, 1);
    appendLe16(ico, 32);
    appendLe32(ico, quint32(png.size()));
    appendLe32(ico, 22);
    return ico + png;
}

} // namespace profile_pictures
