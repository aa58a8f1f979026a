/*
 * Walks a record's bytes with one cursor and turns them into numbers, colours, points, rectangles
 * and matrices. A failed read gives zero instead of throwing and clears a flag that stays cleared,
 * so a caller can read a run of fields and test ok() once before using them. An integer read past
 * the end also moves the cursor to the end, while a float out of range leaves it just after its
 * four bytes.
 */
#pragma once

// Bounds-checked little-endian reads over one EMF+ record's data, shared by
// the player's parts.

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>
#include <QtEndian>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pictures::metafile::emfplus {

// Bounds-checked little-endian reads over one record's data.
class Reader {
public:
    Reader(const char *data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    // Compares with what is left because pos_ + bytes could wrap; pos_ never passes size_, so the
    // subtraction cannot.
    bool has(std::uint64_t bytes) const { return bytes <= size_ - pos_; }
    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::size_t left() const { return size_ - pos_; }
    const char *here() const { return data_ + pos_; }

    bool skip(std::uint64_t bytes)
    {
        if (!has(bytes)) {
            ok_ = false;
            pos_ = size_;
            return false;
        }
        pos_ += std::size_t(bytes);
        return true;
    }

    std::uint32_t u32()
    {
        if (!has(4))
            return fail<std::uint32_t>();
        const std::uint32_t v = qFromLittleEndian<std::uint32_t>(data_ + pos_);
        pos_ += 4;
        return v;
    }
    std::int32_t i32() { return std::int32_t(u32()); }
    std::uint16_t u16()
    {
        if (!has(2))
            return fail<std::uint16_t>();
        const std::uint16_t v = qFromLittleEndian<std::uint16_t>(data_ + pos_);
        pos_ += 2;
        return v;
    }
    std::int16_t i16() { return std::int16_t(u16()); }
    double f32()
    {
        const std::uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, 4);
        // NaN, infinities and magnitudes above 1e9 fail here, so later geometry starts from finite
        // numbers.
        if (!std::isfinite(value) || std::abs(value) > 1e9f) {
            ok_ = false;
            return 0;
        }
        return value;
    }
    QColor argb()
    {
        const std::uint32_t v = u32();
        // From the top byte down: alpha, red, green, blue; 0x80FF0000 is red 255 at alpha 128.
        return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int(v >> 24));
    }
    QRectF rectF()
    {
        const double x = f32(), y = f32(), w = f32(), h = f32();
        return QRectF(x, y, w, h);
    }
    QRectF rect(bool compressed)
    {
        if (!compressed)
            return rectF();
        const double x = i16(), y = i16(), w = i16(), h = i16();
        return QRectF(x, y, w, h);
    }
    QPointF point(bool compressed)
    {
        if (compressed) {
            // x gets its own statement because the evaluation order of constructor arguments is
            // unspecified.
            const double x = i16();
            return QPointF(x, i16());
        }
        const double x = f32();
        return QPointF(x, f32());
    }
    QTransform matrix()
    {
        const double m11 = f32(), m12 = f32(), m21 = f32(), m22 = f32(), dx = f32(), dy = f32();
        return QTransform(m11, m12, m21, m22, dx, dy);
    }
    // Reads `count` points, each 4 (compressed) or 8 bytes, after checking they fit.
    bool points(std::uint64_t count, bool compressed, QPolygonF *out)
    {
        // Checked before reserve, so a count beyond the data allocates nothing: 3 uncompressed
        // points need 24 bytes. On this failure the cursor stays put.
        if (!has(count * (compressed ? 4 : 8))) {
            ok_ = false;
            return false;
        }
        out->reserve(qsizetype(count));
        for (std::uint64_t i = 0; i < count; ++i)
            out->append(point(compressed));
        return ok_;
    }

private:
    template <typename T> T fail()
    {
        ok_ = false;
        pos_ = size_;
        return T();
    }

    const char *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace pictures::metafile::emfplus
