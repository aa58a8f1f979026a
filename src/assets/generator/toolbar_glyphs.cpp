// The toolbar's pictures: the three round orange buttons, the caption-key strips, the
// stripe behind the toolbar and the tab that calls the toolbar.
#include "window_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace assetgen {

namespace {

// Ground for the pictures that do not fill their whole rectangle. The stripe sets every pixel
// itself and calls canvas() directly.
QImage blank(int w, int h)
{
    QImage img = canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A glossy orange disc 20 pixels across; the glyph is drawn on top by the caller.
QImage orangeButton()
{
    // With half the pen width the disc reaches 9.4 from the centre, so its smoothed edge stays
    // inside the 20-pixel square.
    QImage img = blank(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(10, 10);
    // The centre and the focal point both lie up and to the left of the disc's middle, which puts
    // the bright spot there and the dark orange at the lower right.
    QRadialGradient body(QPointF(7.5, 6.5), 12, QPointF(7, 6));
    body.setColorAt(0, QColor(255, 208, 120));
    body.setColorAt(0.45, QColor(255, 150, 30));
    body.setColorAt(1, QColor(214, 96, 8));
    p.setPen(QPen(QColor(150, 62, 4), 1.0));
    p.setBrush(body);
    p.drawEllipse(centre, 8.9, 8.9);
    // Gloss over the upper half.
    QLinearGradient gloss(0, 1.5, 0, 10);
    gloss.setColorAt(0, QColor(255, 255, 255, 110));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    // The ellipse ends at y 10.1, just after the gradient has faded out at 10, so no lower edge of
    // the gloss can be seen.
    p.drawEllipse(QRectF(3.5, 1.6, 13, 8.5));
    return img;
}

// Painting is done on premultiplied pixels; the result is handed on with straight alpha, where a
// half-transparent pixel keeps its full colour values.
QImage finishGlyph(const QImage &img)
{
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The painter is left without antialiasing, so each X of the pattern becomes a hard dot.
QImage drawFitButton()
{
    QImage img = orangeButton();
    QPainter p(&img);
    // Four arrow heads pushed into the corners, drawn pixel by pixel: at this size a
    // smoothed diagonal turns to mush. The pattern is the top-left arrow; the others
    // are its mirror images.
    const char *const arrow[] = { "XXXX", "XX..", "X.X.", "X..X" };
    // The whole shadow is painted before any white. In a single pass the shadow of the lower-left
    // dot (4, 14) would fall on (5, 15), a white dot that an earlier row had already placed.
    for (int pass = 0; pass < 2; ++pass) {
        p.setPen(pass == 0 ? QColor(150, 56, 0, 150) : QColor(255, 255, 255));
        const int shift = pass == 0 ? 1 : 0;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                if (arrow[row][col] != 'X')
                    continue;
                // The pattern starts at (4, 4). In a button 20 wide, 19 - x is the mirror image,
                // so columns 4 to 7 become 15 to 12; rows work the same way.
                const int x = 4 + col, y = 4 + row;
                for (const QPoint &pixel :
                    { QPoint(x, y), QPoint(19 - x, y), QPoint(x, 19 - y), QPoint(19 - x, 19 - y) })
                    p.drawPoint(pixel + QPoint(shift, shift));
            }
        }
    }
    return finishGlyph(img);
}

QImage drawPercentButton()
{
    QImage img = orangeButton();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The card, with a fold of shadow on its lower edge.
    const QRectF card(4.5, 5.5, 11, 9);
    p.setPen(QPen(QColor(120, 46, 0, 200), 1.0));
    p.setBrush(QColor(255, 252, 240));
    // This copy carries the outline and sits slightly lower and to the right. The plain card
    // painted over it hides most of the inner part, so the brown shows chiefly along the lower and
    // right edges.
    p.drawRoundedRect(card.translated(0.4, 0.6), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(card, 1.2, 1.2);
    // Four-way arrow in the card.
    const QPointF c = card.center();
    QPainterPath cross;
    // The lines stop inside the arrow heads. Across, a head runs from 2.7 to 4.6 off the centre
    // and the line ends at 3.2; upwards, the head runs from 2.1 to 4.0 and the line ends at 2.6.
    // The overlap of 0.5 avoids a gap, so move both together.
    cross.moveTo(c.x() - 3.2, c.y());
    cross.lineTo(c.x() + 3.2, c.y());
    cross.moveTo(c.x(), c.y() - 2.6);
    cross.lineTo(c.x(), c.y() + 2.6);
    p.setPen(QPen(QColor(200, 80, 0), 1.1, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(cross);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 80, 0));
    // Used as both the length and the half width of a head, which makes its tip a right angle.
    const double r = 1.9;
    p.drawPolygon(QPolygonF {
        { c.x() - 4.6, c.y() }, { c.x() - 4.6 + r, c.y() - r }, { c.x() - 4.6 + r, c.y() + r } });
    p.drawPolygon(QPolygonF {
        { c.x() + 4.6, c.y() }, { c.x() + 4.6 - r, c.y() - r }, { c.x() + 4.6 - r, c.y() + r } });
    p.drawPolygon(QPolygonF {
        { c.x(), c.y() - 4.0 }, { c.x() - r, c.y() - 4.0 + r }, { c.x() + r, c.y() - 4.0 + r } });
    p.drawPolygon(QPolygonF {
        { c.x(), c.y() + 4.0 }, { c.x() - r, c.y() + 4.0 - r }, { c.x() + r, c.y() + 4.0 - r } });
    return finishGlyph(img);
}

QImage drawHelpButton()
{
    QImage img = orangeButton();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(15);
    p.setFont(font);
    const QRectF box(0, 0.5, 20, 20);
    p.setPen(QColor(120, 46, 0, 200));
    // The same glyph goes down first in translucent brown, half a pixel to the right and 0.8
    // lower, and the white one on top leaves it as a shadow.
    p.drawText(box.translated(0.5, 0.8), Qt::AlignCenter, QStringLiteral("?"));
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
    return finishGlyph(img);
}

// A strip of three cells, each 16 pixels wide: a low bar, a window outline and a red key with a
// cross. When maximized is set, the middle key shows two overlapping windows instead.
QImage drawCaptionKeys(bool maximized)
{
    QImage img = blank(48, 14);
    QPainter p(&img);
    for (int key = 0; key < 3; ++key) {
        const double x0 = key * 16;
        const bool close = key == 2;
        // The half-pixel inset puts the one-pixel outline on whole pixels, from the first to the
        // last column of the cell.
        const QRectF face(x0 + 0.5, 0.5, 15, 13);
        QLinearGradient fill(0, 0, 0, 14);
        fill.setColorAt(0, close ? QColor(250, 132, 112) : QColor(255, 255, 255));
        fill.setColorAt(0.5, close ? QColor(226, 66, 44) : QColor(226, 230, 250));
        fill.setColorAt(1, close ? QColor(184, 34, 20) : QColor(188, 196, 236));
        // Has to be set again for each key, because the glyph part below turns it off.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(close ? QColor(120, 20, 10) : QColor(78, 80, 150), 1.0));
        p.setBrush(fill);
        p.drawRoundedRect(face, 3, 3);

        // Glyphs on whole pixels, without smoothing, so they stay sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
        const QColor ink = close ? QColor(255, 255, 255) : QColor(30, 32, 90);
        const int x = static_cast<int>(x0);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        if (key == 0) {
            // Without a pen the rectangle covers exactly 8 by 2 pixels. The outlined ones below
            // cover one pixel more each way.
            p.drawRect(x + 4, 9, 8, 2);
        } else if (key == 1 && !maximized) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ink, 1));
            p.drawRect(x + 4, 3, 7, 7);
            // Doubles the top edge, which reads as a title bar.
            p.drawLine(x + 4, 4, x + 11, 4);
        } else if (key == 1) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ink, 1));
            p.drawRect(x + 6, 2, 6, 5);
            p.drawLine(x + 6, 3, x + 12, 3);
            // The front window is filled with the middle colour of the key's face, so it hides the
            // lines of the back window where the two overlap. This is why the back one is drawn
            // first.
            p.setBrush(QColor(226, 230, 250));
            p.drawRect(x + 3, 5, 6, 5);
            p.drawLine(x + 3, 6, x + 9, 6);
        } else {
            // The cross is diagonal, so it needs the smoothing that the straight glyphs do
            // without.
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(ink, 1.9, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(x0 + 4.8, 3.3), QPointF(x0 + 11.2, 9.7));
            p.drawLine(QPointF(x0 + 11.2, 3.3), QPointF(x0 + 4.8, 9.7));
        }
    }
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage drawToolbarStripe()
{
    // Glassy: a bright top edge, a gentle dip towards the middle, light again below.
    QImage img = canvas(1, 26, QImage::Format_RGB32);
    const QColor stops[] = { { 255, 255, 255 }, { 236, 240, 255 }, { 216, 224, 252 },
        { 200, 210, 248 }, { 214, 222, 252 }, { 232, 236, 255 } };
    const double at[] = { 0.0, 0.15, 0.47, 0.5, 0.85, 1.0 };
    // Works on real pixels, so a taller canvas gets more steps of the same gradient. Dividing by
    // height - 1 makes the last row land exactly on the last stop; the height must be at least 2.
    for (int y = 0; y < img.height(); ++y) {
        const double t = y / (img.height() - 1.0);
        int i = 0;
        // Finds the pair of stops around t; the limit of 4 keeps i + 1 on the last of the six.
        // With 26 rows, row 12 has t = 0.48, between 0.47 and 0.5, so u is a third and red becomes
        // 216 - 16 / 3, rounded to 211.
        while (i < 4 && t > at[i + 1])
            ++i;
        const double u = (t - at[i]) / (at[i + 1] - at[i]);
        auto mix = [u](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * u)); };
        const QRgb colour = qRgb(mix(stops[i].red(), stops[i + 1].red()),
            mix(stops[i].green(), stops[i + 1].green()), mix(stops[i].blue(), stops[i + 1].blue()));
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, colour);
    }
    return img;
}

QImage drawToolbarTab()
{
    QImage img = blank(21, 35);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A shaft rising at the right that curls over to the left into the head.
    QPainterPath shaft;
    shaft.moveTo(15.5, 31);
    shaft.lineTo(15.5, 16);
    // The arc starts at the right of its circle, at (15.5, 16) where the line ended, and turns a
    // quarter anticlockwise to the top at (9.5, 10). The last line then runs on into the head.
    shaft.arcTo(QRectF(3.5, 10, 12, 12), 0, 90);
    shaft.lineTo(7.5, 10);
    const QPolygonF head { { 1.2, 10 }, { 8.5, 3.0 }, { 8.5, 17.0 } };
    // writeWindowAssets() passes the same 30, 30, 48 to flattenAlpha() for this picture, so the
    // two have to change together.
    const QColor outline(30, 30, 48);
    // Both dark shapes are painted before both white ones; otherwise the outline of one would cut
    // across the white of the other at the joint. The 6.2 pen under the 3.6 pen leaves a rim of
    // 1.3 on each side of the shaft.
    p.setPen(QPen(outline, 6.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shaft);
    p.setPen(QPen(outline, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(outline);
    p.drawPolygon(head);
    p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shaft);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(head);
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace assetgen
