// The window icon (a framed landscape with a sun), also as a scalable picture, and the
// apply-zoom magnifier. Both are drawn in a 16-unit square scaled to the entry size. The 16-colour
// entries use flat VGA colours without anti-aliasing, so each pixel lands on a palette colour
// exactly.
#include "window_pictures.h"

#include <QByteArray>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

namespace assetgen {

namespace {

// The size is in real pixels and drawScale plays no part. A new QImage holds undefined pixels, so
// it has to be cleared before painting.
QImage blank(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// After this call coordinates, pen widths and gradients are all in 16ths of the picture: at 32
// pixels one unit is two pixels. Smoothing is off for 16 colours, because blended edge pixels
// would have colours outside the palette.
void prepare(QPainter &p, int size, bool sixteenColours)
{
    p.setRenderHint(QPainter::Antialiasing, !sixteenColours);
    p.scale(size / 16.0, size / 16.0);
    p.setPen(Qt::NoPen);
}

} // namespace

// The window icon's design, in the 16-unit square: the raster pictures and
// the scalable one are drawn from these same shapes and colours.
namespace icon {

// The three rectangles nest with a step of one unit on each side, so painting them in this order
// leaves a dark outline and a gold band around the picture.
const QRectF outer(0, 1, 16, 14), body(1, 2, 14, 12), picture(2, 3, 12, 10);
// Half a unit is one whole pixel at 32 pixels but only half a pixel at 16, hence the size limit.
// It is computed from picture and must stay below it.
const QRectF lip = picture.adjusted(-0.5, -0.5, 0.5, 0.5); // from 32 pixels up
const QColor frame(96, 52, 18), lipColour(140, 82, 20);
const QGradientStops gold { { 0, QColor(255, 226, 130) }, { 0.5, QColor(226, 160, 48) },
    { 1, QColor(170, 100, 24) } };
const QGradientStops sky { { 0, QColor(40, 112, 222) }, { 1, QColor(176, 222, 255) } };
const QPointF sunCentre(10.6, 5.6);
constexpr double sunRadius = 1.55, haloRadius = 3.2; // the halo from 32 pixels up
const QColor sun(255, 214, 40);
const QGradientStops halo { { 0, QColor(255, 250, 200, 230) }, { 1, QColor(255, 250, 200, 0) } };
const QPolygonF mountain { { 1.5, 11.5 }, { 6.5, 5.5 }, { 11.5, 11.5 } };
const QColor mountainColour(110, 104, 140);
// The outer points lie on the mountain's slopes, which fall 1.2 for each unit across: 1.25 from
// the peak gives 5.5 + 1.5 = 7.0. If the mountain changes, these points have to follow.
const QPolygonF snow { { 5.25, 7.0 }, { 6.5, 5.5 }, { 7.75, 7.0 }, { 7.0, 7.6 }, { 6.5, 7.1 },
    { 5.9, 7.6 } };
// The hill: from (1.5, 10.5) one curve to (14.5, 9.2), then down and back.
const QPointF hillStart(1.5, 10.5), hillControl1(5, 8.0), hillControl2(9, 7.6), hillEnd(14.5, 9.2),
    hillBottomRight(14.5, 13.5), hillBottomLeft(1.5, 13.5);
// The gradient runs straight down, so the x of 0 has no effect.
const QPointF grassTop(0, 8), grassBottom(0, 13);
const QGradientStops grass { { 0, QColor(120, 200, 70) }, { 1, QColor(30, 120, 40) } };

// The points are in icon units; the painter's scale enlarges the gradient together with the shape
// it fills.
QLinearGradient linear(QPointF from, QPointF to, const QGradientStops &stops)
{
    QLinearGradient gradient(from, to);
    gradient.setStops(stops);
    return gradient;
}

} // namespace icon

// Paints from back to front, each shape covering part of the one before. With sixteenColours set,
// gradients give way to flat colours and the halo is left out, as its fading alpha would produce
// in-between colours. Changes to the shapes or their order also belong in windowIconSvg(), which
// repeats the sequence.
QImage drawWindowIcon(int size, bool sixteenColours)
{
    QImage img = blank(size);
    QPainter p(&img);
    prepare(p, size, sixteenColours);
    const bool flat = sixteenColours;

    // Frame: dark outline, gilded body, a dark inner lip.
    p.setBrush(flat ? QColor(128, 0, 0) : icon::frame);
    p.drawRect(icon::outer);
    if (flat)
        p.setBrush(QColor(128, 128, 0));
    else
        p.setBrush(icon::linear(icon::body.topLeft(), icon::body.bottomRight(), icon::gold));
    p.drawRect(icon::body);
    if (size >= 32) {
        p.setBrush(flat ? QColor(128, 0, 0) : icon::lipColour);
        p.drawRect(icon::lip);
    }

    p.save();
    // Needed because several shapes overrun the picture: the hill reaches from 1.5 to 14.5 and
    // down to 13.5, and the halo's top is at 5.6 - 3.2 = 2.4, above the picture's edge at 3.
    // Without the clip they would paint over the frame.
    p.setClipRect(icon::picture);
    if (flat)
        p.setBrush(QColor(0, 255, 255));
    else
        p.setBrush(icon::linear(icon::picture.topLeft(), icon::picture.bottomLeft(), icon::sky));
    p.drawRect(icon::picture);

    // Sun with a soft halo.
    if (!flat && size >= 32) {
        QRadialGradient halo(icon::sunCentre, icon::haloRadius);
        halo.setStops(icon::halo);
        p.setBrush(halo);
        p.drawEllipse(icon::sunCentre, icon::haloRadius, icon::haloRadius);
    }
    p.setBrush(flat ? QColor(255, 255, 0) : icon::sun);
    if (flat && size == 16) {
        // A round sun three pixels across.
        p.drawRect(QRectF(10, 4, 2, 3));
        p.drawRect(QRectF(9, 5, 4, 1));
    } else {
        p.drawEllipse(icon::sunCentre, icon::sunRadius, icon::sunRadius);
    }

    // A snow-capped mountain behind a green hill.
    p.setBrush(flat ? QColor(128, 128, 128) : icon::mountainColour);
    p.drawPolygon(icon::mountain);
    p.setBrush(Qt::white);
    p.drawPolygon(icon::snow);

    // The same outline as the path in windowIconSvg(): one curve along the top, then straight down
    // the right side, along the bottom and back up. It is painted last to hide the foot of the
    // mountain.
    QPainterPath hill;
    hill.moveTo(icon::hillStart);
    hill.cubicTo(icon::hillControl1, icon::hillControl2, icon::hillEnd);
    hill.lineTo(icon::hillBottomRight);
    hill.lineTo(icon::hillBottomLeft);
    hill.closeSubpath();
    if (flat)
        p.setBrush(QColor(0, 128, 0));
    else
        p.setBrush(icon::linear(icon::grassTop, icon::grassBottom, icon::grass));
    p.drawPath(hill);
    // Lifts the clip set for the picture.
    p.restore();
    return img;
}

namespace {

// Up to six significant digits without trailing zeros. QString::number() writes a point as the
// decimal sign whatever the locale, as SVG requires.
QString number(double v)
{
    return QString::number(v, 'g', 6);
}

// The form #rrggbb has no alpha, so stops() writes the opacity separately.
QString colour(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// Opaque stops get no stop-opacity, since 1 is the default. The halo's first stop, with alpha 230,
// gets 230 / 255 = 0.901961 and its last one gets 0.
QString stops(const QGradientStops &gradientStops)
{
    QString out;
    for (const auto &[offset, c] : gradientStops) {
        out += QStringLiteral("      <stop offset=\"%1\" stop-color=\"%2\"%3/>\n")
                   .arg(number(offset), colour(c),
                       c.alpha() == 255
                           ? QString()
                           : QStringLiteral(" stop-opacity=\"%1\"").arg(number(c.alphaF())));
    }
    return out;
}

// With userSpaceOnUse the coordinates are icon units, as in the painted version. The SVG default
// would read them as fractions of the filled shape's box.
QString linearGradient(const char *id, QPointF from, QPointF to, const QGradientStops &s)
{
    return QStringLiteral("    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" "
                          "x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\">\n%6    </linearGradient>\n")
        .arg(QLatin1String(id), number(from.x()), number(from.y()), number(to.x()), number(to.y()),
            stops(s));
}

QString rect(const QRectF &r, const QString &fill)
{
    return QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
        .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()), fill);
}

// Gives pairs such as "1.5,11.5 6.5,5.5", the form a polygon's points attribute takes.
QString points(const QPolygonF &polygon)
{
    QStringList out;
    for (const QPointF &pt : polygon)
        out << number(pt.x()) + u',' + number(pt.y());
    return out.join(u' ');
}

QString xy(QPointF pt)
{
    return number(pt.x()) + u' ' + number(pt.y());
}

} // namespace

// Builds the scalable icon as text from the constants in icon, in the painting order of
// drawWindowIcon(). It matches the full-colour picture from 32 pixels up, so the lip and the halo
// are always included. The ids given to the definitions must match the url(#...) references
// further down.
QByteArray windowIconSvg()
{
    using namespace icon;
    QString svg = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- The Lumarvo window icon, drawn by src/assets/generator. -->\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 16 16\">\n"
        "  <defs>\n");
    svg += linearGradient("gold", body.topLeft(), body.bottomRight(), gold);
    svg += linearGradient("sky", picture.topLeft(), picture.bottomLeft(), sky);
    svg += linearGradient("grass", grassTop, grassBottom, grass);
    svg += QStringLiteral("    <radialGradient id=\"halo\" gradientUnits=\"userSpaceOnUse\" "
                          "cx=\"%1\" cy=\"%2\" r=\"%3\">\n%4    </radialGradient>\n")
               .arg(number(sunCentre.x()), number(sunCentre.y()), number(haloRadius), stops(halo));
    // Only the shape of a clip path counts, so the black fill never shows.
    svg += QStringLiteral("    <clipPath id=\"picture\">\n  ")
        + rect(picture, QStringLiteral("#000")) + QStringLiteral("    </clipPath>\n  </defs>\n");
    svg += rect(outer, colour(frame));
    svg += rect(body, QStringLiteral("url(#gold)"));
    svg += rect(lip, colour(lipColour));
    // The group does the work of the painter's clip rectangle: everything up to its closing tag is
    // cut off at the edge of the picture.
    svg += QStringLiteral("  <g clip-path=\"url(#picture)\">\n");
    svg += QStringLiteral("  ") + rect(picture, QStringLiteral("url(#sky)"));
    svg += QStringLiteral("    <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"url(#halo)\"/>\n")
               .arg(number(sunCentre.x()), number(sunCentre.y()), number(haloRadius));
    svg += QStringLiteral("    <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
               .arg(number(sunCentre.x()), number(sunCentre.y()), number(sunRadius), colour(sun));
    svg += QStringLiteral("    <polygon points=\"%1\" fill=\"%2\"/>\n")
               .arg(points(mountain), colour(mountainColour));
    svg += QStringLiteral("    <polygon points=\"%1\" fill=\"#ffffff\"/>\n").arg(points(snow));
    // M moves to the start, C draws the curve through two control points to its end, the two L
    // lines go down and back along the bottom, and Z closes the hill.
    svg += QStringLiteral("    <path d=\"M %1 C %2 %3 %4 L %5 L %6 Z\" fill=\"url(#grass)\"/>\n")
               .arg(xy(hillStart), xy(hillControl1), xy(hillControl2), xy(hillEnd),
                   xy(hillBottomRight), xy(hillBottomLeft));
    svg += QStringLiteral("  </g>\n</svg>\n");
    // UTF-8 to agree with the encoding named in the first line of the text.
    return svg.toUtf8();
}

// Uses the same 16-unit square as the window icon. The handle goes first, then the glass, the rim
// and the glint, so each part hides the inner end or edge of the one beneath.
QImage drawMagnifierIcon(int size, bool sixteenColours)
{
    QImage img = blank(size);
    QPainter p(&img);
    prepare(p, size, sixteenColours);
    const bool flat = sixteenColours;
    const QPointF centre(6.4, 6.4);
    // The rim is wider at 16 pixels, where a unit is just one pixel: 1.6 pixels there, against 2.6
    // at 32.
    const double glassRadius = 4.3, rimWidth = size <= 16 ? 1.6 : 1.3;

    // Handle first, so the rim covers its inner end.
    QPen handle(flat ? QColor(128, 0, 0) : QColor(70, 40, 24), 3.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(handle);
    // The round cap adds 1.5 beyond the end point, so the handle reaches 15.5 along each axis and
    // stays inside the square.
    p.drawLine(QPointF(10.4, 10.4), QPointF(14.0, 14.0));
    if (!flat) {
        QPen shine(QColor(170, 110, 70), 0.9, Qt::SolidLine, Qt::RoundCap);
        p.setPen(shine);
        // Runs beside the handle's axis, shifted to the upper right, as a highlight along that
        // edge.
        p.drawLine(QPointF(11.0, 10.6), QPointF(13.6, 13.2));
    }
    p.setPen(
        QPen(flat ? QColor(128, 128, 128) : QColor(90, 96, 110), 2.4, Qt::SolidLine, Qt::FlatCap));
    // A collar between handle and rim. It starts about 4.0 from the centre, under the glass of
    // radius 4.3, and ends about 5.9 out, so little more than its outer edge remains visible.
    p.drawLine(QPointF(9.2, 9.2), QPointF(10.6, 10.6));

    // Glass.
    p.setPen(Qt::NoPen);
    if (flat) {
        p.setBrush(QColor(0, 255, 255));
    } else {
        // The light spot lies at (4.8, 4.6), up and to the left. The far edge of the glass is
        // about 6.7 from it and the gradient's radius is 6.88, so the darkest blue is almost
        // reached at the lower right.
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
    // A pen straddles its line, so half the rim width is added to the radius. The inner edge then
    // lies exactly on the edge of the glass at 4.3, and the outer one at 5.6 or 5.9.
    p.drawEllipse(centre, glassRadius + rimWidth / 2, glassRadius + rimWidth / 2);

    // Glint on the glass.
    if (size >= 24) {
        p.setPen(QPen(QColor(255, 255, 255, flat ? 255 : 220), flat ? 1.0 : 0.9, Qt::SolidLine,
            Qt::RoundCap));
        // drawArc() takes sixteenths of a degree, anticlockwise from the right. The glint
        // therefore runs from 100 to 170 degrees, in the upper left of the glass.
        p.drawArc(QRectF(centre.x() - 2.8, centre.y() - 2.8, 5.6, 5.6), 100 * 16, 70 * 16);
    }
    return img;
}

} // namespace assetgen
