#pragma once

// Small hand-built WMF and EMF files for the player's tests: each test states
// the records it needs instead of leaning on a binary fixture.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace metafile_test {

inline void put16(QByteArray &b, std::uint16_t v)
{
    const char bytes[2] = { char(v & 0xFF), char(v >> 8) };
    b.append(bytes, 2);
}

inline void put32(QByteArray &b, std::uint32_t v)
{
    put16(b, std::uint16_t(v & 0xFFFF));
    put16(b, std::uint16_t(v >> 16));
}

inline void putFloat(QByteArray &b, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, v);
}

// A WMF: placeable (with the Aldus header) or plain.
class WmfBuilder {
public:
    explicit WmfBuilder(QRect bounds = QRect(QPoint(0, 0), QPoint(1000, 1000)),
        int unitsPerInch = 1000, bool placeable = true)
        : bounds_(bounds)
        , inch_(unitsPerInch)
        , placeable_(placeable)
    {
    }

    // A record whose parameters are 16-bit words.
    WmfBuilder &record(std::uint16_t function, std::initializer_list<int> words)
    {
        QByteArray params;
        for (int w : words)
            put16(params, std::uint16_t(w));
        return raw(function, params);
    }

    // A record with its parameters as bytes (padded to whole words).
    WmfBuilder &raw(std::uint16_t function, QByteArray params)
    {
        if (params.size() % 2)
            params.append('\0');
        return sized(std::uint32_t(3 + params.size() / 2), function, params);
    }

    // A record with any size field at all, to break the framing on purpose.
    WmfBuilder &sized(std::uint32_t sizeInWords, std::uint16_t function, const QByteArray &params)
    {
        put32(records_, sizeInWords);
        put16(records_, function);
        records_.append(params);
        return *this;
    }

    WmfBuilder &objects(int count)
    {
        objects_ = count;
        return *this;
    }

    QByteArray bytes(bool withEof = true) const
    {
        QByteArray body = records_;
        if (withEof) {
            put32(body, 3);
            put16(body, 0);
        }
        QByteArray out;
        if (placeable_) {
            QByteArray p;
            put32(p, 0x9AC6CDD7u);
            put16(p, 0);
            put16(p, std::uint16_t(bounds_.left()));
            put16(p, std::uint16_t(bounds_.top()));
            put16(p, std::uint16_t(bounds_.left() + bounds_.width()));
            put16(p, std::uint16_t(bounds_.top() + bounds_.height()));
            put16(p, std::uint16_t(inch_));
            put32(p, 0);
            std::uint16_t sum = 0;
            for (int i = 0; i < 10; ++i)
                sum ^= qFromLittleEndian<std::uint16_t>(p.constData() + 2 * i);
            put16(p, sum);
            out.append(p);
        }
        put16(out, 1); // a memory metafile; disk metafiles say 2, and both are read
        put16(out, 9); // header words
        put16(out, 0x0300); // version
        put32(out, std::uint32_t((18 + body.size()) / 2));
        put16(out, std::uint16_t(objects_));
        put32(out, 0);
        put16(out, 0);
        out.append(body);
        return out;
    }

private:
    QRect bounds_;
    int inch_;
    bool placeable_;
    int objects_ = 8;
    QByteArray records_;
};

// Text bytes for a WMF record: the length word, then the bytes padded to a word.
inline QByteArray wmfString(const QByteArray &text)
{
    QByteArray b = text;
    if (b.size() % 2)
        b.append('\0');
    return b;
}

// An EMF whose reference device is 96 dpi and whose frame is `pixels` at 96 dpi,
// so device units are the picture's pixels.
class EmfBuilder {
public:
    explicit EmfBuilder(QSize pixels = QSize(100, 100))
        : pixels_(pixels)
    {
    }

    EmfBuilder &record(std::uint32_t type, std::initializer_list<std::int64_t> values)
    {
        QByteArray payload;
        for (std::int64_t v : values)
            put32(payload, std::uint32_t(v));
        return raw(type, payload);
    }

    EmfBuilder &raw(std::uint32_t type, const QByteArray &payload)
    {
        return sized(type, std::uint32_t(8 + payload.size()), payload);
    }

    EmfBuilder &sized(std::uint32_t type, std::uint32_t size, const QByteArray &payload)
    {
        put32(records_, type);
        put32(records_, size);
        records_.append(payload);
        ++count_;
        return *this;
    }

    EmfBuilder &frame(QRect hundredthsOfMm)
    {
        frame_ = hundredthsOfMm;
        customFrame_ = true;
        return *this;
    }

    QByteArray bytes(bool withEof = true) const
    {
        QByteArray body = records_;
        int count = count_ + 1;
        if (withEof) {
            put32(body, 14);
            put32(body, 20);
            put32(body, 0);
            put32(body, 16);
            put32(body, 20);
            ++count;
        }
        const QRect frame = customFrame_
            ? frame_
            : QRect(
                QPoint(0, 0), QPoint(pixels_.width() * 2540 / 96, pixels_.height() * 2540 / 96));
        QByteArray h;
        put32(h, 1);
        put32(h, 108);
        for (int v : { 0, 0, pixels_.width(), pixels_.height() })
            put32(h, std::uint32_t(v));
        for (int v : { frame.left(), frame.top(), frame.left() + frame.width(),
                 frame.top() + frame.height() })
            put32(h, std::uint32_t(v));
        put32(h, 0x464D4520u);
        put32(h, 0x10000);
        put32(h, std::uint32_t(108 + body.size()));
        put32(h, std::uint32_t(count));
        put16(h, 16); // handles
        put16(h, 0);
        put32(h, 0);
        put32(h, 0);
        put32(h, 0);
        put32(h, 960); // device: 960 x 960 pixels ...
        put32(h, 960);
        put32(h, 254); // ... on 254 x 254 mm: 96 dpi
        put32(h, 254);
        put32(h, 0);
        put32(h, 0);
        put32(h, 0);
        put32(h, 254000);
        put32(h, 254000);
        return h + body;
    }

private:
    QSize pixels_;
    QRect frame_;
    bool customFrame_ = false;
    QByteArray records_;
    int count_ = 0;
};

// EMF+ records for an EMF comment: each is type, flags, size, data size and data.
class EmfPlusRecords {
public:
    EmfPlusRecords &record(std::uint16_t type, std::uint16_t flags, QByteArray data)
    {
        while (data.size() % 4) // records are padded to whole 32-bit words
            data.append('\0');
        put16(bytes_, type);
        put16(bytes_, flags);
        put32(bytes_, std::uint32_t(12 + data.size()));
        put32(bytes_, std::uint32_t(data.size()));
        bytes_.append(data);
        return *this;
    }

    // The header: flags bit 0 says the GDI records draw the picture too.
    EmfPlusRecords &header(std::uint16_t flags)
    {
        QByteArray d;
        for (std::uint32_t v : { 0xDBC01002u, 0u, 96u, 96u })
            put32(d, v);
        return record(0x4001, flags, d);
    }

    // The payload of an EMF comment record holding these records.
    QByteArray comment() const
    {
        QByteArray c;
        put32(c, std::uint32_t(4 + bytes_.size()));
        put32(c, 0x2B464D45u); // "EMF+"
        return c + bytes_;
    }

private:
    QByteArray bytes_;
};

// Data of EMF+ records, written field by field.
class PlusData {
public:
    PlusData &u32(std::uint32_t v)
    {
        put32(bytes_, v);
        return *this;
    }
    PlusData &f32(float v)
    {
        putFloat(bytes_, v);
        return *this;
    }
    PlusData &i16(std::int16_t v)
    {
        put16(bytes_, std::uint16_t(v));
        return *this;
    }
    PlusData &u8(std::uint8_t v)
    {
        bytes_.append(char(v));
        return *this;
    }
    PlusData &rect(float x, float y, float w, float h) { return f32(x).f32(y).f32(w).f32(h); }
    PlusData &bytes(const QByteArray &b)
    {
        bytes_.append(b);
        return *this;
    }
    operator QByteArray() const { return bytes_; }

private:
    QByteArray bytes_;
};

} // namespace metafile_test
