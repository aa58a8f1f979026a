#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace pictures::metafile {

// Turns 8-bit text of a WMF or EMF (ExtTextOutA) into Unicode by the font's
// character set: CP1251 for RUSSIAN_CHARSET, CP1252 for ANSI, and so on.
QString decodeCharSetText(const QByteArray &bytes, std::uint8_t charSet);

// Whether the character set stores a character in one or two bytes.
bool isMultiByteCharSet(std::uint8_t charSet);

} // namespace pictures::metafile
