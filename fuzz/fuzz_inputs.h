#pragma once

// The fuzzers' entry functions, shared with the regression test that replays
// fuzz/corpus without libFuzzer: each takes raw bytes and says what they came
// to. A crash, a hang, a sanitizer report or any other exception is a finding.

#include "forms/runtime_error.h"
#include "pictures/metafile/metafile.h"
#include "pictures/picture_decoder.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace fuzzing {

// What an input came to, when it did not crash or hang.
enum class Outcome {
    Picture, // a picture with pixels
    EmptyPicture, // a success without pixels: the viewer would show nothing and say nothing
    Refused, // a forms::RuntimeError, which the viewer reports
};

// Every picture kind, decided from the content as the viewer decides it.
inline Outcome decodeAnyPicture(const QByteArray &data)
{
    try {
        const forms::PicturePtr picture = pictures::decodePicture(data, QStringLiteral("fuzz"));
        return picture && !picture->image().isNull() ? Outcome::Picture : Outcome::EmptyPicture;
    } catch (const forms::RuntimeError &) {
        return Outcome::Refused;
    }
}

// The bytes, with just enough changed at the front to pass the WMF signature
// check, so the fuzzer spends its time in the player and not at the door. An
// even first byte makes a placeable metafile, an odd one a plain one.
inline QByteArray asWmf(QByteArray data)
{
    if (pictures::looksLikeWmf(data))
        return data;
    if (data.size() < 18)
        data.append(QByteArray(18 - data.size(), '\0'));
    auto *p = reinterpret_cast<uchar *>(data.data());
    if ((p[0] & 1) == 0) {
        qToLittleEndian<quint32>(0x9AC6CDD7u, p);
    } else {
        qToLittleEndian<quint16>(1, p);
        qToLittleEndian<quint16>(9, p + 2);
    }
    return data;
}

// The same for the EMF header record's type and signature.
inline QByteArray asEmf(QByteArray data)
{
    if (pictures::looksLikeEmf(data))
        return data;
    if (data.size() < 88)
        data.append(QByteArray(88 - data.size(), '\0'));
    auto *p = reinterpret_cast<uchar *>(data.data());
    qToLittleEndian<quint32>(1, p);
    qToLittleEndian<quint32>(0x464D4520u, p + 40);
    return data;
}

inline Outcome renderMetafile(const QByteArray &data)
{
    Outcome outcome = Outcome::Refused;
    try {
        outcome
            = pictures::renderMetafile(data).isNull() ? Outcome::EmptyPicture : Outcome::Picture;
    } catch (const forms::RuntimeError &) {
    }
    // A view that zooms the picture draws a part of it at the size shown (a
    // page too large to draw whole too).
    try {
        const pictures::MetafileDrawing drawing(data);
        const QSize natural = drawing.naturalSize();
        const QSize shown(natural.width() * 5 / 2 + 1, natural.height() * 5 / 2 + 1);
        drawing.drawn(shown,
            QRect(shown.width() / 3, shown.height() / 3, std::min(128, shown.width()),
                std::min(128, shown.height())));
    } catch (const forms::RuntimeError &) {
    }
    return outcome;
}

inline Outcome renderWmf(const QByteArray &data)
{
    return renderMetafile(asWmf(data));
}

inline Outcome renderEmf(const QByteArray &data)
{
    return renderMetafile(asEmf(data));
}

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace fuzzing
