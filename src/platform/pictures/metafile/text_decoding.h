#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace pictures::metafile {

// Turns 8-bit text of a WMF or EMF (ExtTextOutA) into Unicode by the font's
// character set: CP1251 for RUSSIAN_CHARSET, CP1252 for ANSI, and so on.
QString decodeCharSetText(const QByteArray &bytes, std::uint8_t charSet);

// As decodeCharSetText, for text in a font of that face: the codes of a
// symbol font (Wingdings and the like) are kept as they are, one character
// each, to be drawn as the symbols they stand for.
QString decodeFontText(const QByteArray &bytes, std::uint8_t charSet, const QString &face);

// Whether the character set stores a character in one or two bytes.
bool isMultiByteCharSet(std::uint8_t charSet);

} // namespace pictures::metafile
