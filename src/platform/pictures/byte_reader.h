#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

#include <cstdint>
#include <optional>

namespace pictures {

// Bounds-checked little- and big-endian reads from a file's bytes: a read that
// would run past the end gives nothing instead of touching memory beyond it.
class ByteReader {
public:
    explicit ByteReader(const QByteArray &data)
        : data_(data)
    {
    }

    qsizetype size() const { return data_.size(); }
    bool has(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && offset + count <= data_.size();
    }

    // The bytes at offset, or an empty view when they run past the end.
    QByteArrayView bytes(qint64 offset, qint64 count) const
    {
        if (!has(offset, count))
            return {};
        return QByteArrayView(data_.constData() + offset, count);
    }

    std::optional<quint8> u8(qint64 offset) const
    {
        if (!has(offset, 1))
            return std::nullopt;
        return quint8(data_[offset]);
    }
    std::optional<quint16> u16le(qint64 offset) const { return read<quint16, false>(offset); }
    std::optional<quint32> u32le(qint64 offset) const { return read<quint32, false>(offset); }
    std::optional<qint32> s32le(qint64 offset) const { return read<qint32, false>(offset); }
    std::optional<quint16> u16be(qint64 offset) const { return read<quint16, true>(offset); }
    std::optional<quint32> u32be(qint64 offset) const { return read<quint32, true>(offset); }

private:
    template <typename T, bool bigEndian> std::optional<T> read(qint64 offset) const
    {
        if (!has(offset, sizeof(T)))
            return std::nullopt;
        const auto *p = reinterpret_cast<const uchar *>(data_.constData() + offset);
        return bigEndian ? qFromBigEndian<T>(p) : qFromLittleEndian<T>(p);
    }

    const QByteArray &data_;
};

} // namespace pictures
