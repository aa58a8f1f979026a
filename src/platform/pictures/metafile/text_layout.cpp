#include "text_layout.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pictures::metafile {

namespace {

// Past this many clusters the text keeps its natural positions: placing each
// cluster asks the layout for its glyphs, which grows with the text's length.
constexpr int kMaxPlacedClusters = 2048;

struct Cluster {
    int start = 0;
    int length = 0;
    double left = 0; // natural position in the line
    double right = 0;
    double width = 0; // as placed
    bool rightToLeft = false;
};

void moveRun(QGlyphRun &run, double dx, double baseline)
{
    QVector<QPointF> positions = run.positions();
    for (QPointF &p : positions)
        p = QPointF(p.x() + dx, p.y() - baseline);
    run.setPositions(positions);
}

} // namespace

ShapedText shapeText(const QString &text, const QFont &font, QPaintDevice *device, bool rightToLeft,
    const QVector<double> &steps, double extra)
{
    ShapedText shaped;
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return shaped;
    }
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const double baseline = line.ascent();
    const double natural = line.naturalTextWidth();

    // The grapheme clusters in logical order, with where the layout put them.
    std::vector<Cluster> clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (start < text.size()) {
        int end = finder.toNextBoundary();
        if (end <= start || end > text.size())
            end = int(text.size());
        Cluster c;
        c.start = start;
        c.length = end - start;
        const double a = line.cursorToX(start, QTextLine::Leading);
        const double b = line.cursorToX(end - 1, QTextLine::Trailing);
        c.left = std::min(a, b);
        c.right = std::max(a, b);
        c.rightToLeft = a > b;
        clusters.push_back(c);
        start = end;
    }

    const bool place = (!steps.isEmpty() || extra != 0) && !clusters.empty()
        && int(clusters.size()) <= kMaxPlacedClusters;
    if (!place) {
        shaped.runs = layout.glyphRuns();
        for (QGlyphRun &run : shaped.runs)
            moveRun(run, 0, baseline);
        shaped.width = natural;
        return shaped;
    }

    for (Cluster &c : clusters) {
        double width = 0;
        for (int i = c.start; i < c.start + c.length; ++i)
            width += i < steps.size() ? steps[i] : 0;
        if (steps.isEmpty())
            width = (c.right - c.left) + extra * c.length;
        else if (c.start + c.length > steps.size()) // past the file's advances: natural
            width += (c.right - c.left) + extra * c.length;
        c.width = width;
    }
    // Left to right as the layout ordered them, each at its own width.
    std::vector<const Cluster *> visual;
    visual.reserve(clusters.size());
    for (const Cluster &c : clusters)
        visual.push_back(&c);
    std::stable_sort(visual.begin(), visual.end(),
        [](const Cluster *a, const Cluster *b) { return a->left < b->left; });
    double at = 0;
    for (const Cluster *c : visual) {
        // A right-to-left cluster keeps to the right end of its cell, as it advances leftwards.
        const double shift = c->rightToLeft ? (at + c->width) - c->right : at - c->left;
        for (QGlyphRun run : layout.glyphRuns(c->start, c->length)) {
            moveRun(run, shift, baseline);
            shaped.runs.append(run);
        }
        at += c->width;
    }
    shaped.width = at;
    return shaped;
}

} // namespace pictures::metafile
