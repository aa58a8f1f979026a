// The splash picture of the main window and the picture at the foot of the help window.
#include "window_pictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <vector>

namespace assetgen {

namespace {

// The pixel size is a whole number, so a fraction in the argument is cut off. Hinting is off so
// that letter widths are not snapped to the pixel grid and what the callers measure stays close to
// what is painted.
QFont sans(double pixelSize, bool bold)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

// Paints from back to front in the coordinates of the 291 by 95 design, so a later layer covers an
// earlier one. Only the emblem has to take drawScale into account by hand, because
// drawWindowIcon() counts in real pixels.
QImage drawSplash()
{
    const int w = 291, h = 95;
    QImage img = canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    QLinearGradient night(0, 0, 0, h);
    night.setColorAt(0, QColor(44, 36, 112));
    night.setColorAt(0.55, QColor(66, 48, 140));
    night.setColorAt(1, QColor(22, 16, 64));
    // This first fill is opaque and covers the whole image. The translucent glows therefore blend
    // with a solid ground, and the conversion to RGB32 at the end loses no transparency.
    p.fillRect(img.rect(), night);
    // Warm light behind the emblem, cooler glow under the name.
    QRadialGradient warm(QPointF(46, 48), 70);
    warm.setColorAt(0, QColor(255, 176, 90, 110));
    warm.setColorAt(1, QColor(255, 176, 90, 0));
    p.fillRect(img.rect(), warm);
    QRadialGradient cool(QPointF(190, 40), 120);
    cool.setColorAt(0, QColor(150, 170, 255, 60));
    cool.setColorAt(1, QColor(150, 170, 255, 0));
    p.fillRect(img.rect(), cool);

    // Emblem: the window icon drawn large, with a soft shadow.
    QImage emblem = drawWindowIcon(int(64 * drawScale), false);
    // At a scale of 2 the emblem holds 128 pixels. The ratio tells the painter to show them in 64
    // units, so it keeps its place and size but gains detail.
    emblem.setDevicePixelRatio(drawScale);
    p.setOpacity(0.35);
    // The icon's frame spans units 1 to 15 of 16 in height, which is y 19 to 75 here, and x 14 to
    // 78. The shadow covers x 17 to 81 and y 21 to 77, so a strip stays visible at the right and
    // below.
    p.fillRect(QRectF(17, 21, 64, 56), QColor(0, 0, 0));
    p.setOpacity(1);
    p.drawImage(QPointF(14, 15), emblem);

    // Product name, fitted to the space right of the emblem.
    const QString name = QStringLiteral("Lumarvo°");
    const double left = 92, right = w - 10;
    double size = 40;
    QFont title = sans(size, true);
    // The name has 281 - 92 = 189 units of room. The font shrinks one pixel at a time from 40 and
    // stops at 12 even if the name is still too wide.
    while (QFontMetricsF(title).horizontalAdvance(name) > right - left && size > 12)
        title = sans(--size, true);
    // As a path the name can be filled with a gradient and painted a second time as its own
    // shadow. The 52 is the baseline, which is also where the gilt gradient ends.
    QPainterPath text;
    text.addText(left, 52, title, name);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 20, 140));
    p.drawPath(text.translated(1.5, 2));
    QLinearGradient gilt(0, 22, 0, 52);
    gilt.setColorAt(0, QColor(255, 255, 255));
    gilt.setColorAt(0.6, QColor(255, 232, 170));
    gilt.setColorAt(1, QColor(255, 186, 90));
    p.setBrush(gilt);
    p.drawPath(text);

    // A thin rule that fades out to the right, then the brand.
    QLinearGradient rule(left, 0, right, 0);
    rule.setColorAt(0, QColor(255, 170, 70, 230));
    rule.setColorAt(1, QColor(255, 170, 70, 0));
    p.fillRect(QRectF(left, 60, right - left, 1.2), rule);
    p.setFont(sans(13, false));
    p.setPen(QColor(206, 200, 255));
    p.drawText(QPointF(left + 1, 79), QStringLiteral("(Orvane° software)"));

    // Frame: a light line with a dark line inside it.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(150, 140, 230));
    // An outlined rectangle covers one pixel more than its width and height, hence w - 1 and h - 1
    // to stay on the outermost pixels.
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(QColor(16, 12, 44));
    p.drawRect(1, 1, w - 3, h - 3);
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

namespace {

// One cap or gap in a keyboard row. An empty label with a positive width still draws a blank cap;
// only a negative width leaves the place bare.
struct Key {
    QString label;
    double units; // width in key units; a negative width is a gap
    bool hot = false; // a key the help window explains
};

} // namespace

QImage drawHelpFooter()
{
    const int w = 400, h = 184;
    QImage img = canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    // The corners outside the rounded case keep this black.
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Each row adds up to 15 units, gaps included, so the right-hand edges line up. The top row,
    // for example, is 1 + 1 + 4 + 0.5 + 4 + 0.5 + 4. Keep the sum when changing a key's width.
    const std::vector<std::vector<Key>> rows = {
        { { "Esc", 1, true }, { "", -1 }, { "F1", 1, true }, { "F2", 1 }, { "F3", 1 },
            { "F4", 1, true }, { "", -0.5 }, { "F5", 1, true }, { "F6", 1 }, { "F7", 1 },
            { "F8", 1 }, { "", -0.5 }, { "F9", 1 }, { "F10", 1 }, { "F11", 1 }, { "F12", 1 } },
        { { "`", 1 }, { "1", 1 }, { "2", 1 }, { "3", 1 }, { "4", 1 }, { "5", 1 }, { "6", 1 },
            { "7", 1 }, { "8 *", 1, true }, { "9", 1 }, { "0", 1 }, { "-", 1, true },
            { "= +", 1, true }, { "BackSpace", 2, true } },
        { { "Tab", 1.5 }, { "Q", 1 }, { "W", 1 }, { "E", 1 }, { "R", 1 }, { "T", 1 }, { "Y", 1 },
            { "U", 1 }, { "I", 1 }, { "O", 1 }, { "P", 1, true }, { "[", 1 }, { "]", 1 },
            { "\\", 1.5 } },
        { { "Caps", 1.75 }, { "A", 1 }, { "S", 1 }, { "D", 1 }, { "F", 1, true }, { "G", 1 },
            { "H", 1 }, { "J", 1 }, { "K", 1 }, { "L", 1 }, { ";", 1 }, { "'", 1 },
            { "Enter", 2.25, true } },
        { { "Shift", 2.25 }, { "Z", 1 }, { "X", 1 }, { "C", 1 }, { "V", 1 }, { "B", 1 }, { "N", 1 },
            { "M", 1 }, { ",", 1 }, { ".", 1 }, { "/", 1 }, { "Shift", 2.75 } },
        { { "Ctrl", 1.25 }, { "", 1.25 }, { "Alt", 1.25 }, { "Пробел", 6.25, true },
            { "Alt", 1.25 }, { "", 1.25 }, { "", 1.25 }, { "Ctrl", 1.25 } },
    };

    // Case of the keyboard.
    const QRectF body(6.5, 6.5, w - 13, h - 13);
    QLinearGradient caseFill(0, 0, 0, h);
    caseFill.setColorAt(0, QColor(0, 34, 8));
    caseFill.setColorAt(1, QColor(0, 10, 2));
    p.setPen(QPen(QColor(0, 150, 40), 1.0));
    p.setBrush(caseFill);
    p.drawRoundedRect(body, 9, 9);

    // A key's cell is 25 pixels per unit and its cap is 3 pixels narrower. The 15 units run from
    // 12.5 to 387.5, so the last cap ends at 384.5, inside the case that ends at 393.5.
    const double unit = 25, left = 12.5, gap = 3;
    double top = 13.5;
    for (size_t r = 0; r < rows.size(); ++r) {
        const double rowHeight = r == 0 ? 21 : 26;
        double x = left;
        for (const Key &key : rows[r]) {
            const double width = std::abs(key.units) * unit;
            if (key.units < 0) {
                x += width;
                continue;
            }
            const QRectF cap(x, top, width - gap, rowHeight - gap);
            x += width;
            if (key.hot) {
                // A glow around the keys the help explains.
                for (int ring = 4; ring >= 1; --ring) {
                    // The rings overlap: next to the cap all four translucent layers add up, while
                    // the outermost pixel gets one, so the glow fades outwards. The cap is painted
                    // afterwards and covers the middle.
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(0, 255, 60, 16));
                    p.drawRoundedRect(cap.adjusted(-ring, -ring, ring, ring), 4 + ring, 4 + ring);
                }
                QLinearGradient lit(0, cap.top(), 0, cap.bottom());
                lit.setColorAt(0, QColor(20, 120, 30));
                lit.setColorAt(1, QColor(0, 70, 16));
                p.setPen(QPen(QColor(60, 255, 90), 1.0));
                p.setBrush(lit);
            } else {
                p.setPen(QPen(QColor(0, 100, 24), 1.0));
                p.setBrush(QColor(0, 24, 6));
            }
            p.drawRoundedRect(cap, 3.5, 3.5);
            if (key.label.isEmpty())
                continue;
            // The label is measured in the weight it will be drawn in, since hot keys are bold. A
            // one-unit cap is 22 pixels wide and leaves 18 for text; at size 7 the label is drawn
            // even if it does not fit.
            int labelSize = 10;
            while (labelSize > 7
                && QFontMetricsF(sans(labelSize, key.hot)).horizontalAdvance(key.label)
                    > cap.width() - 4)
                --labelSize;
            p.setFont(sans(labelSize, key.hot));
            p.setPen(key.hot ? QColor(200, 255, 200) : QColor(0, 150, 40));
            p.drawText(cap.adjusted(1, 0, -1, 0), Qt::AlignCenter, key.label);
        }
        // The function-key row is lower and has 4 extra pixels below it, so the second row starts
        // at 13.5 + 21 + 4 = 38.5.
        top += rowHeight + (r == 0 ? 4 : 0);
    }
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace assetgen
