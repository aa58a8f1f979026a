#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The fixtures come from tests/fixtures/pictures/make-fixtures.sh.
inline QString picturePath(const char *name)
{
    return QStringLiteral(LUMARVO_FIXTURES_DIR "/pictures/") + QLatin1String(name);
}

inline QByteArray readFixture(const char *name)
{
    QFile file(picturePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return file.readAll();
}

// JPEG shifts colours a little; the fixtures use pure red, green, blue and so on.
inline bool isNearColour(QRgb pixel, QColor expected, int tolerance = 48)
{
    const QColor actual = QColor::fromRgba(pixel);
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance && actual.alpha() == 255;
}
