#pragma once

#include "pictures/byte_reader.h"

namespace pictures {

// The bytes of the colour table a GIF's packed-fields byte announces.
inline qint64 gifColourTableBytes(quint8 packedFields)
{
    return packedFields & 0x80 ? 3 * (qint64(2) << (packedFields & 0x07)) : 0;
}

// Walks a chain of GIF data sub-blocks that starts at `pos`, moving `pos` past
// its terminator; gives the data bytes it holds, or -1 when it runs past the end.
inline qint64 gifSubBlocks(const ByteReader &in, qint64 &pos)
{
    qint64 total = 0;
    for (;;) {
        const auto length = in.u8(pos);
        if (!length)
            return -1;
        pos += 1 + *length;
        if (*length == 0)
            return total;
        total += *length;
    }
}

} // namespace pictures
