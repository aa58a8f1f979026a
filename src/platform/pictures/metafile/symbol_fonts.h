#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace pictures::metafile {

// The symbol fonts of Windows, whose character codes stand for pictures
// rather than letters. Few machines here have them, so their text is drawn
// as the Unicode symbols the codes show, in fonts that hold those.
enum class SymbolFont { None, Symbol, Wingdings, Wingdings2, Wingdings3, Webdings };

// Which symbol font a face name asks for, by its name alone.
SymbolFont symbolFontNamed(const QString &face);

// As symbolFontNamed, but None for a symbol font this machine has itself:
// that one draws its own codes.
SymbolFont symbolFontToMap(const QString &face);

// The families the symbols are drawn with, best first.
QStringList symbolFontFamilies();

// The text's codes (0x20 to 0xFF, or the same at 0xF020 to 0xF0FF, where
// Unicode text keeps them) as the Unicode characters they show; other
// characters stay as they are. `steps`, when it holds an advance per UTF-16
// unit, is kept in step with the result where a symbol takes two units.
QString symbolText(const QString &text, SymbolFont font, QVector<double> &steps);

} // namespace pictures::metafile
