#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QVector>

class QPaintDevice;

namespace pictures::metafile {

// One line of ExtTextOut text shaped by Qt's text engine: bidirectional
// order, joining, combining marks and fallback fonts for scripts the font
// lacks. Positions are in pixels from the left end of the text, y from the
// baseline.
struct ShapedText {
    QList<QGlyphRun> runs;
    double width = 0;
};

// steps, when not empty, holds the advance of each UTF-16 unit in logical
// order (the file's Dx): each grapheme cluster takes the sum of its units'
// steps, and the clusters follow each other in visual order at those widths.
// Without steps the text keeps its natural advances plus `extra` per
// character.
ShapedText shapeText(const QString &text, const QFont &font, QPaintDevice *device, bool rightToLeft,
    const QVector<double> &steps, double extra);

} // namespace pictures::metafile
