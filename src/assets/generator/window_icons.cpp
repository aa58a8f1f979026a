// The window icon (a framed landscape with a sun) and the apply-zoom magnifier. Both are
// drawn in a 16-unit square scaled to the entry size. The 16-colour entries use flat VGA
// colours without anti-aliasing, so each pixel lands on a palette colour exactly.
#include "window_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace assetgen {

namespace {

QImage blank(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void prepare(QPainter &p, int size, bool sixteenColours)
{
    p.setRenderHint(QPainter::Antialiasing, !sixteenColours);
    p.scale(size / 16.0, size / 16.0);
    p.setPen(Qt::NoPen);
}

} // namespace

QImage drawWindowIcon(int size, bool sixteenColours)
{
    QImage img = blank(size);
    QPainter p(&img);
    prepare(p, size, sixteenColours);
    const bool flat = sixteenColours;

    // Frame: dark outline, gilded body, a dark inner lip.
    const QRectF outer(0, 1, 16, 14), body(1, 2, 14, 12), picture(2, 3, 12, 10);
    p.setBrush(flat ? QColor(128, 0, 0) : QColor(96, 52, 18));
    p.drawRect(outer);
    if (flat) {
        p.setBrush(QColor(128, 128, 0));
    } else {
        QLinearGradient gold(body.topLeft(), body.bottomRight());
        gold.setColorAt(0, QColor(255, 226, 130));
        gold.setColorAt(0.5, QColor(226, 160, 48));
        gold.setColorAt(1, QColor(170, 100, 24));
        p.setBrush(gold);
    }
    p.drawRect(body);
    if (size >= 32) {
        p.setBrush(flat ? QColor(128, 0, 0) : QColor(140, 82, 20));
        p.drawRect(picture.adjusted(-0.5, -0.5, 0.5, 0.5));
    }

    p.save();
    p.setClipRect(picture);
    if (flat) {
        p.setBrush(QColor(0, 255, 255));
    } else {
        QLinearGradient sky(picture.topLeft(), picture.bottomLeft());
        sky.setColorAt(0, QColor(40, 112, 222));
        sky.setColorAt(1, QColor(176, 222, 255));
        p.setBrush(sky);
    }
    p.drawRect(picture);

    // Sun with a soft halo.
    const QPointF sunCentre(10.6, 5.6);
    if (!flat && size >= 32) {
        QRadialGradient halo(sunCentre, 3.2);
        halo.setColorAt(0, QColor(255, 250, 200, 230));
        halo.setColorAt(1, QColor(255, 250, 200, 0));
        p.setBrush(halo);
        p.drawEllipse(sunCentre, 3.2, 3.2);
    }
    p.setBrush(flat ? QColor(255, 255, 0) : QColor(255, 214, 40));
    if (flat && size == 16) {
        // A round sun three pixels across.
        p.drawRect(QRectF(10, 4, 2, 3));
        p.drawRect(QRectF(9, 5, 4, 1));
    } else {
        p.drawEllipse(sunCentre, 1.55, 1.55);
    }

    // A snow-capped mountain behind a green hill.
    QPolygonF mountain { { 1.5, 11.5 }, { 6.5, 5.5 }, { 11.5, 11.5 } };
    p.setBrush(flat ? QColor(128, 128, 128) : QColor(110, 104, 140));
    p.drawPolygon(mountain);
    QPolygonF snow { { 5.25, 7.0 }, { 6.5, 5.5 }, { 7.75, 7.0 }, { 7.0, 7.6 }, { 6.5, 7.1 },
        { 5.9, 7.6 } };
    p.setBrush(Qt::white);
    p.drawPolygon(snow);

    QPainterPath hill;
    hill.moveTo(1.5, 10.5);
    hill.cubicTo(5, 8.0, 9, 7.6, 14.5, 9.2);
    hill.lineTo(14.5, 13.5);
    hill.lineTo(1.5, 13.5);
    hill.closeSubpath();
    if (flat) {
        p.setBrush(QColor(0, 128, 0));
    } else {
        QLinearGradient grass(0, 8, 0, 13);
        grass.setColorAt(0, QColor(120, 200, 70));
        grass.setColorAt(1, QColor(30, 120, 40));
        p.setBrush(grass);
    }
    p.drawPath(hill);
    p.restore();
    return img;
}

QImage drawMagnifierIcon(int size, bool sixteenColours)
{
    QImage img = blank(size);
    QPainter p(&img);
    prepare(p, size, sixteenColours);
    const bool flat = sixteenColours;
    const QPointF centre(6.4, 6.4);
    const double glassRadius = 4.3, rimWidth = size <= 16 ? 1.6 : 1.3;

    // Handle first, so the rim covers its inner end.
    QPen handle(flat ? QColor(128, 0, 0) : QColor(70, 40, 24), 3.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(handle);
    p.drawLine(QPointF(10.4, 10.4), QPointF(14.0, 14.0));
    if (!flat) {
        QPen shine(QColor(170, 110, 70), 0.9, Qt::SolidLine, Qt::RoundCap);
        p.setPen(shine);
        p.drawLine(QPointF(11.0, 10.6), QPointF(13.6, 13.2));
    }
    p.setPen(
        QPen(flat ? QColor(128, 128, 128) : QColor(90, 96, 110), 2.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(9.2, 9.2), QPointF(10.6, 10.6));

    // Glass.
    p.setPen(Qt::NoPen);
    if (flat) {
        p.setBrush(QColor(0, 255, 255));
    } else {
        QRadialGradient glass(centre + QPointF(-1.6, -1.8), glassRadius * 1.6);
        glass.setColorAt(0, QColor(255, 255, 255));
        glass.setColorAt(0.35, QColor(190, 232, 255));
        glass.setColorAt(1, QColor(70, 150, 220));
        p.setBrush(glass);
    }
    p.drawEllipse(centre, glassRadius, glassRadius);

    // Rim.
    p.setBrush(Qt::NoBrush);
    if (flat) {
        p.setPen(QPen(QColor(0, 0, 128), rimWidth));
    } else {
        QLinearGradient steel(QPointF(2, 2), QPointF(11, 11));
        steel.setColorAt(0, QColor(200, 206, 220));
        steel.setColorAt(0.5, QColor(110, 118, 140));
        steel.setColorAt(1, QColor(40, 44, 60));
        p.setPen(QPen(QBrush(steel), rimWidth));
    }
    p.drawEllipse(centre, glassRadius + rimWidth / 2, glassRadius + rimWidth / 2);

    // Glint on the glass.
    if (size >= 24) {
        p.setPen(QPen(QColor(255, 255, 255, flat ? 255 : 220), flat ? 1.0 : 0.9, Qt::SolidLine,
            Qt::RoundCap));
        p.drawArc(QRectF(centre.x() - 2.8, centre.y() - 2.8, 5.6, 5.6), 100 * 16, 70 * 16);
    }
    return img;
}

} // namespace assetgen
