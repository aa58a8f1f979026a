#pragma once

// Crafted picture files, made in memory: small valid pictures of every kind
// the loader must show, and the bombs and data-less files it must refuse.
// The crafted-file test uses them, and write_crafted_seeds writes them as
// seeds for the fuzzers.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <QRectF>
#include <QSize>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <jpeglib.h>

namespace crafted {

using Bytes = QByteArray;

inline Bytes be16(int v)
{
    return Bytes(1, char((v >> 8) & 0xFF)) + char(v & 0xFF);
}
inline Bytes le16(int v)
{
    return Bytes(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}
inline Bytes le32(qint64 v)
{
    return le16(int(v & 0xFFFF)) + le16(int((v >> 16) & 0xFFFF));
}

inline QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x ^ y) & 0xFF));
    return image;
}

inline Bytes qtJpeg(const QImage &image, bool progressive)
{
    Bytes bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(80);
    writer.write(image);
    return bytes;
}

// How a colour JPEG samples its two chroma components, or a grey one, or a
// CMYK one stored as its inks or as YCCK (libjpeg's own sampling for them).
enum class Chroma { Quarter, Half, Full, Grey, Cmyk, Ycck }; // 4:2:0, 4:2:2, 4:4:4, one component

// How its scans are laid out: one scan of all components, a progressive
// series, or a sequential file of one scan a component (which the decoder
// also has to hold whole before it can give rows).
enum class Scans { One, Progressive, OneAComponent };

// libjpeg's own encoder, for what Qt's writer does not offer: arithmetic
// coding, the chroma sampling, the scan layout, and a flat or textured
// picture of any size made one row at a time.
inline Bytes libjpegJpeg(int w, int h, bool arithmetic, Scans scans,
    Chroma chroma = Chroma::Quarter, bool textured = false)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    const bool grey = chroma == Chroma::Grey;
    const bool inks = chroma == Chroma::Cmyk || chroma == Chroma::Ycck;
    const int components = grey ? 1 : inks ? 4 : 3;
    cinfo.input_components = components;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : inks ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (inks)
        jpeg_set_colorspace(&cinfo, chroma == Chroma::Ycck ? JCS_YCCK : JCS_CMYK);
    cinfo.arith_code = arithmetic ? TRUE : FALSE;
    if (!grey && !inks) {
        cinfo.comp_info[0].h_samp_factor = chroma == Chroma::Full ? 1 : 2;
        cinfo.comp_info[0].v_samp_factor = chroma == Chroma::Quarter ? 2 : 1;
    }
    jpeg_scan_info oneEach[3];
    if (scans == Scans::Progressive)
        jpeg_simple_progression(&cinfo);
    if (scans == Scans::OneAComponent) {
        for (int c = 0; c < components; ++c)
            oneEach[c] = { 1, { c, 0, 0, 0 }, 0, 63, 0, 0 };
        cinfo.scan_info = oneEach;
        cinfo.num_scans = components;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(w) * size_t(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < w; ++x) {
            JSAMPLE *pixel = row.data() + size_t(x) * size_t(components);
            // A texture gives every block coefficients of all frequencies.
            const int grain = textured ? ((x * 7 + y * 13) ^ (x * y)) & 63 : 0;
            const int range = textured ? 191 : 255;
            pixel[0] = JSAMPLE(x * range / w + grain);
            if (!grey) {
                pixel[1] = JSAMPLE(y * range / h + (grain ^ 21));
                pixel[2] = JSAMPLE(128 + grain / 2);
            }
            if (inks)
                pixel[3] = JSAMPLE(((x + y) * range / (w + h) + grain) ^ 0x55);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// The segment headers of a JPEG up to (not including) its first scan's data,
// and the offset where that data starts.
inline qsizetype firstScanData(const Bytes &jpeg)
{
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size()) {
        const int marker = quint8(jpeg[pos + 1]);
        const int length = (quint8(jpeg[pos + 2]) << 8) | quint8(jpeg[pos + 3]);
        pos += 2 + length;
        if (marker == 0xDA)
            return pos;
    }
    return -1;
}

// A JPEG's headers with a new size in its frame header.
inline Bytes withFrameSize(Bytes jpeg, int w, int h)
{
    for (qsizetype pos = 2; pos + 9 < jpeg.size();) {
        const int marker = quint8(jpeg[pos + 1]);
        const int length = (quint8(jpeg[pos + 2]) << 8) | quint8(jpeg[pos + 3]);
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4
            && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            jpeg.replace(pos + 5, 2, be16(h));
            jpeg.replace(pos + 7, 2, be16(w));
            return jpeg;
        }
        pos += 2 + length;
    }
    return jpeg;
}

// Just the headers and one scan header: no entropy-coded data at all.
inline Bytes withoutScanData(const Bytes &jpeg)
{
    return jpeg.left(firstScanData(jpeg)) + "\xFF\xD9";
}

// A progressive file's first scan repeated: thousands of scans, most of them
// holding nothing the picture needs.
inline Bytes withManyScans(const Bytes &jpeg, int copies)
{
    const qsizetype data = firstScanData(jpeg);
    qsizetype header = data - 1;
    while (header > 0 && !(quint8(jpeg[header]) == 0xFF && quint8(jpeg[header + 1]) == 0xDA))
        --header;
    const Bytes scan = jpeg.mid(header, data - header) + Bytes(2, '\0');
    Bytes out = jpeg.left(jpeg.size() - 2);
    for (int i = 0; i < copies; ++i)
        out += scan;
    return out + "\xFF\xD9";
}

// `count` empty segments of the marker (FE a comment, E1 APP1 …) right
// after the start of the image: 4 bytes each.
inline Bytes withEmptySegments(const Bytes &jpeg, int marker, int count)
{
    const Bytes segment = Bytes(1, '\xFF') + char(marker) + be16(2);
    return jpeg.left(2) + segment.repeated(count) + jpeg.mid(2);
}

inline Bytes withOrientation(const Bytes &jpeg, int orientation)
{
    Bytes tiff("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 18);
    tiff += char(0);
    tiff += char(orientation);
    tiff += Bytes(6, '\0');
    const Bytes app1 = Bytes("Exif\0\0", 6) + tiff;
    return jpeg.left(2) + "\xFF\xE1" + be16(int(app1.size()) + 2) + app1 + jpeg.mid(2);
}

// A JPEG segment: FF, its marker, its length and its data.
inline Bytes jpegSegment(int marker, const Bytes &data)
{
    return Bytes(1, '\xFF') + char(marker) + be16(int(data.size()) + 2) + data;
}

// An APP1 "Exif" segment whose first IFD holds another tag, then the
// orientation, in either byte order.
inline Bytes exifSegment(int orientation, bool littleEndian)
{
    auto u16 = [&](int v) { return littleEndian ? le16(v) : be16(v); };
    auto u32 = [&](int v) { return littleEndian ? u16(v) + u16(0) : u16(0) + u16(v); };
    Bytes tiff = littleEndian ? Bytes("II") : Bytes("MM");
    tiff += u16(42) + u32(8); // the first IFD right after the header
    tiff += u16(2); // two entries
    tiff += u16(0x010F) + u16(2) + u32(4) + Bytes("cam", 4); // Make, ASCII, 4 bytes
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0); // SHORT, 1
    tiff += u32(0); // no next IFD
    return jpegSegment(0xE1, Bytes("Exif\0\0", 6) + tiff);
}

// Chunk `sequence` (from 1) of `count` of an ICC profile cut into `count`
// parts, as an APP2 "ICC_PROFILE" segment.
inline Bytes iccSegment(const Bytes &profile, int sequence, int count)
{
    const qsizetype part = profile.size() / count;
    const qsizetype from = (sequence - 1) * part;
    const Bytes data = sequence == count ? profile.mid(from) : profile.mid(from, part);
    return jpegSegment(0xE2, Bytes("ICC_PROFILE\0", 12) + char(sequence) + char(count) + data);
}

// A JPEG whose headers carry what real files carry between and in their
// segments, as libjpeg reads it: after its first segment, stray bytes, an
// EXIF orientation 6 (little-endian), fill bytes and the profile in three
// APP2 chunks out of order with an FF 00 among them; and bytes after its end.
inline Bytes withStrayBytes(const Bytes &jpeg, const Bytes &profile)
{
    const qsizetype first = 4 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
    return jpeg.left(first) + Bytes("\x12\x34", 2) + exifSegment(6, true) + Bytes(3, '\xFF')
        + iccSegment(profile, 2, 3) + Bytes("\xFF\0", 2) + iccSegment(profile, 3, 3)
        + iccSegment(profile, 1, 3) + jpeg.mid(first) + Bytes("appended");
}

// A GIF of the given screen and first-image sizes whose image data is `data`
// (already cut into sub-blocks) with a two-colour table.
inline Bytes gif(int screenW, int screenH, int w, int h, const Bytes &blocks)
{
    Bytes out("GIF89a");
    out += le16(screenW) + le16(screenH) + Bytes("\x80\0\0", 3) + Bytes("\0\0\0\xff\xff\xff", 6);
    out += ',' + le16(0) + le16(0) + le16(w) + le16(h) + '\0';
    out += '\x02' + blocks + '\0' + ';';
    return out;
}

// LZW data for a 1 × 1 image: clear, one pixel, end (code size 2: 3-bit codes).
inline Bytes onePixelLzw()
{
    return Bytes("\x02\x44\x01", 3);
}

// An 8-bit RLE bitmap of the given size holding the given pixel stream.
inline Bytes rleBmp(int w, int h, const Bytes &stream)
{
    const qint64 palette = 256 * 4;
    const qint64 offset = 14 + 40 + palette;
    Bytes out("BM");
    out += le32(offset + stream.size()) + le32(0) + le32(offset);
    out += le32(40) + le32(w) + le32(h) + le16(1) + le16(8) + le32(1) + le32(stream.size());
    out += le32(2835) + le32(2835) + le32(256) + le32(0);
    for (int i = 0; i < 256; ++i)
        out += Bytes(1, char(i)) + char(i) + char(255 - i) + '\0';
    return out + stream;
}

// The headers of an uncompressed bitmap whose rows would follow them.
inline Bytes plainBmpHeader(int w, int h, int bits)
{
    const qint64 rows = qint64((w * bits + 31) / 32 * 4) * h;
    Bytes out("BM");
    out += le32(54 + rows) + le32(0) + le32(54);
    out += le32(40) + le32(w) + le32(h) + le16(1) + le16(bits) + le32(0) + le32(rows);
    return out + le32(2835) + le32(2835) + le32(0) + le32(0);
}

// Every row of a w × h RLE8 picture coded: runs of 255 and an end of line.
inline Bytes fullRleStream(int w, int h)
{
    Bytes row;
    for (int left = w; left > 0; left -= 255)
        row += Bytes(1, char(std::min(left, 255))) + char(left % 7);
    row += Bytes(2, '\0');
    return row.repeated(h) + Bytes("\0\x01", 2);
}

// An ICO holding one PNG image.
inline Bytes icoWithPng(const Bytes &png)
{
    Bytes out = le16(0) + le16(1) + le16(1);
    out += Bytes(4, '\0') + le16(1) + le16(32) + le32(png.size()) + le32(22);
    return out + png;
}

// An EMF of w × h pixels at 96 dpi (a 96-dpi reference device) holding `records`.
inline Bytes emf(int w, int h, const Bytes &records)
{
    const Bytes eof = le32(14) + le32(20) + le32(0) + le32(16) + le32(20);
    Bytes header = le32(1) + le32(108) + le32(0) + le32(0) + le32(w) + le32(h);
    header += le32(0) + le32(0) + le32(w * 2540 / 96) + le32(h * 2540 / 96);
    header += le32(0x464D4520) + le32(0x10000) + le32(108 + records.size() + eof.size());
    header += le32(3) + le16(1) + le16(0) + le32(0) + le32(0) + le32(0);
    header += le32(960) + le32(960) + le32(254) + le32(254) + le32(0) + le32(0) + le32(0);
    header += le32(254000) + le32(254000);
    return header + records + eof;
}

// An EMF comment record of EMF+ records, the first of them the EMF+ header.
inline Bytes emfPlusComment(const Bytes &records)
{
    auto record = [](int type, int flags, const Bytes &data) {
        return le16(type) + le16(flags) + le32(12 + data.size()) + le32(data.size()) + data;
    };
    Bytes body
        = le32(0x2B464D45) + record(0x4001, 0, le32(0xDBC01002) + le32(0) + le32(96) + le32(96));
    body += records;
    while (body.size() % 4)
        body += '\0';
    return le32(70) + le32(12 + body.size()) + le32(body.size()) + body;
}

inline Bytes emfPlusRecord(int type, int flags, Bytes data)
{
    while (data.size() % 4)
        data += '\0';
    return le16(type) + le16(flags) + le32(12 + data.size()) + le32(data.size()) + data;
}

inline Bytes floats(std::initializer_list<float> values)
{
    Bytes out;
    for (float v : values) {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        out += le32(bits);
    }
    return out;
}

// An EMF+ bitmap image object `id` of a compressed picture whose object
// gives no size, as chart programs write them, and a DrawImage of all of it
// (w × h of it) into `dest` (x, y, width, height in pixels).
inline Bytes emfPlusPicture(int id, const Bytes &picture, int w, int h, QRectF dest)
{
    const Bytes image
        = le32(0xDBC01002) + le32(1) + le32(0) + le32(0) + le32(0) + le32(0) + le32(1) + picture;
    const Bytes draw = le32(0) + le32(2) + floats({ 0, 0, float(w), float(h) })
        + floats({ float(dest.x()), float(dest.y()), float(dest.width()), float(dest.height()) });
    return emfPlusRecord(0x4008, 0x0500 | id, image) + emfPlusRecord(0x401A, id, draw);
}

// A StretchDIBits record drawing all of a DIB (its 40-byte header and
// `tableBytes` of colours, then `bits`) over `dest` pixels at 0,0.
inline Bytes stretchDibits(const Bytes &header, const Bytes &bits, QSize source, QSize dest)
{
    const qint64 bmi = header.size();
    const qint64 padding = (4 - (bmi + bits.size()) % 4) % 4; // records are whole 32-bit words
    Bytes r = le32(81) + le32(80 + bmi + bits.size() + padding);
    r += le32(0) + le32(0) + le32(dest.width()) + le32(dest.height()); // bounds
    r += le32(0) + le32(0) + le32(0) + le32(0) + le32(source.width()) + le32(source.height());
    r += le32(80) + le32(bmi) + le32(80 + bmi) + le32(bits.size());
    r += le32(0) + le32(0x00CC0020) + le32(dest.width()) + le32(dest.height());
    return r + header + bits + Bytes(padding, '\0');
}

// A BITMAPINFOHEADER of w × h, its bit count, compression and pixel bytes,
// with a grey table of `colours` entries after it.
inline Bytes dibHeader(int w, int h, int bits, int compression, qint64 imageBytes, int colours)
{
    Bytes out = le32(40) + le32(w) + le32(h) + le16(1) + le16(bits) + le32(compression);
    out += le32(imageBytes) + le32(2835) + le32(2835) + le32(colours) + le32(0);
    for (int i = 0; i < colours; ++i)
        out += Bytes(1, char(i)) + char(i) + char(i) + '\0';
    return out;
}

inline Bytes png(const QImage &image)
{
    Bytes bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return bytes;
}

inline QImage monoPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_Mono);
    image.fill(0);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    for (int i = 0; i < std::min(w, h); ++i)
        image.setPixel(i, i, 1);
    return image;
}

} // namespace crafted
