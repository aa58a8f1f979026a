#include "metafile.h"

#include "forms/runtime_error.h"

#include <QtEndian>

namespace pictures {

bool looksLikeWmf(const QByteArray &data)
{
    if (data.size() < 18)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    if (qFromLittleEndian<quint32>(p) == 0x9AC6CDD7u) // placeable header
        return true;
    const quint16 type = qFromLittleEndian<quint16>(p);
    const quint16 headerWords = qFromLittleEndian<quint16>(p + 2);
    return (type == 1 || type == 2) && headerWords == 9;
}

bool looksLikeEmf(const QByteArray &data)
{
    if (data.size() < 88)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    return qFromLittleEndian<quint32>(p) == 1 && qFromLittleEndian<quint32>(p + 40) == 0x464D4520u;
}

QImage renderMetafile(const QByteArray &)
{
    throw forms::RuntimeError(QStringLiteral("метафайлы пока не поддерживаются"));
}

} // namespace pictures
