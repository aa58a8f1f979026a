// Sample pictures: three rendered landscapes for the JPEG files, an illustration for the
// bitmap, a mosaic for the 8-bit bitmap, a pinwheel for the animated GIF, a compass for
// the icon and an arrow for the cursor.
#include "sample_pictures.h"

#include "noise.h"
#include "palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

namespace {

// One colour of a gradient at a position. Lists of stops must be in rising order, because ramp()
// takes the first interval that ends at or after t.
struct Stop {
    double at;
    QColor colour;
};

// Blends from a (t = 0) to b (t = 1) per channel. As t is clamped here, callers may pass raw
// expressions that leave the range. The result is opaque.
QRgb mix(QRgb a, QRgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return qRgb(m(qRed(a), qRed(b)), m(qGreen(a), qGreen(b)), m(qBlue(a), qBlue(b)));
}

// Needs at least one stop; positions outside the list get the colour of the nearest end. In the
// mountain sky, t = 0.7 lies halfway between the stops 0.55 and 0.85, so the result is (163, 178,
// 205).
QRgb ramp(const std::vector<Stop> &stops, double t)
{
    if (t <= stops.front().at)
        return stops.front().colour.rgb();
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        if (t <= stops[i + 1].at) {
            const double u = (t - stops[i].at) / (stops[i + 1].at - stops[i].at);
            return mix(stops[i].colour.rgb(), stops[i + 1].colour.rgb(), u);
        }
    }
    return stops.back().colour.rgb();
}

// Factors above 1 brighten. Each channel is clipped by itself, so a strongly brightened colour can
// shift in hue.
QRgb scale(QRgb c, double f)
{
    auto s = [f](int v) { return std::clamp(static_cast<int>(std::lround(v * f)), 0, 255); };
    return qRgb(s(qRed(c)), s(qGreen(c)), s(qBlue(c)));
}

// Film grain: a small random offset per pixel, the same on all three channels.
void addGrain(QImage &img, int amount, std::uint32_t seed)
{
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The lattice value is below 1, so truncation gives 0 to 2 * amount, and subtracting
            // centres it: amount 4 yields the nine offsets -4 to 4. The value depends on position
            // and seed, not on the order of the pixels.
            const int d = static_cast<int>(lattice(x, y, seed) * (2 * amount + 1)) - amount;
            auto g = [d](int v) { return std::clamp(v + d, 0, 255); };
            line[x] = qRgb(g(qRed(line[x])), g(qGreen(line[x])), g(qBlue(line[x])));
        }
    }
}

// A new QImage has undefined contents, hence the fill.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// Premultiplied alpha suits blending with QPainter; the callers convert to plain ARGB32 when they
// are done.
QImage clearCanvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

} // namespace

// Paints from back to front: sky, ridges, trees, lake, shore. The lake copies finished rows from
// above the horizon, so whatever should be mirrored must be drawn before it. The shore comes later
// because the lake would overwrite it, and the grain comes last so that the reflection does not
// repeat it.
QImage drawMountainLake(int w, int h)
{
    QImage img = canvas(w, h);
    const int horizon = static_cast<int>(h * 0.64);
    const QPointF sun(w * 0.72, h * 0.40);
    const std::vector<Stop> sky { { 0, { 34, 78, 160 } }, { 0.55, { 112, 156, 214 } },
        { 0.85, { 214, 200, 196 } }, { 1, { 252, 214, 168 } } };

    for (int y = 0; y < horizon; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double t = static_cast<double>(y) / horizon;
        for (int x = 0; x < w; ++x) {
            QRgb c = ramp(sky, t);
            // Both distances are divided by the width, which keeps the glow round whatever the
            // proportions of the picture.
            const double dx = (x - sun.x()) / w, dy = (y - sun.y()) / w;
            const double glow = std::exp(-(dx * dx + dy * dy) * 30);
            c = mix(c, qRgb(255, 236, 190), glow * 0.75);
            // The noise is stretched about four times wider than high, so the clouds lie flat.
            const double n = fractalNoise(x / 300.0, y / 70.0, 5, 11);
            // Noise below 0.52 leaves clear sky, and about 0.83 gives full cloud. The last factor
            // thins the clouds to 30 percent at the horizon.
            const double cloud = std::clamp((n - 0.52) * 3.2, 0.0, 1.0) * (1 - t * 0.7);
            c = mix(c, mix(qRgb(255, 246, 236), qRgb(170, 176, 200), n - 0.3), cloud * 0.85);
            line[x] = c;
        }
    }

    // Ridges from far to near: hazier and bluer with distance, sharper peaks far away.
    struct Ridge {
        // Base and amplitude are fractions of the picture height; period is the width of the noise
        // cells in pixels.
        double base, amplitude, period;
        QRgb colour;
        bool snow;
    };
    // The order matters, since each ridge paints over those before it. At a height of 1000 the
    // horizon is row 640; the first ridge peaks between rows 180 and 540, the last between 593 and
    // 628.
    const Ridge ridges[] = { { 0.10, 0.36, 760, qRgb(142, 150, 196), true },
        { 0.06, 0.22, 430, qRgb(96, 110, 152), true }, { 0.03, 0.09, 260, qRgb(54, 82, 92), false },
        { 0.012, 0.035, 150, qRgb(30, 58, 48), false } };
    // Haze takes the colour of the sky just above the horizon, so the feet of the ridges melt into
    // it.
    const QRgb haze = ramp(sky, 0.97);
    for (int i = 0; i < 4; ++i) {
        const Ridge &r = ridges[i];
        for (int x = 0; x < w; ++x) {
            // Summed octaves crowd around 0.5, so the noise is stretched about that middle: 0.7
            // becomes 0.98. Row and seed depend on i, which gives each ridge its own outline.
            const double n = std::clamp(
                (fractalNoise(x / r.period, i * 7.3, 6, 40 + i) - 0.5) * 2.4 + 0.5, 0.0, 1.0);
            // Folding the noise at 0.5 turns smooth hills into creased crests: n = 0.5 gives 1, n
            // = 0.25 about 0.38. The two near ridges keep the soft shape.
            const double peak = i < 2 ? std::pow(1 - std::abs(2 * n - 1), 1.4) : n;
            const int top = static_cast<int>(horizon - h * r.base - h * r.amplitude * peak);
            // The sun stands to the right: slopes further right are a little lighter.
            const double lit = 0.9 + 0.2 * static_cast<double>(x) / w;
            for (int y = std::max(top, 0); y < horizon; ++y) {
                // Runs from 0 at the crest to just under 1 at the foot. It uses the unclamped top,
                // so a crest cut off by the picture edge does not shift the haze.
                const double depth = static_cast<double>(y - top) / (horizon - top + 1);
                const double rock = fractalNoise(x / 24.0, y / 40.0, 4, 70 + i);
                QRgb c = scale(r.colour, lit * (0.82 + 0.36 * rock));
                if (r.snow) {
                    // A height above the horizon, not a row: for the first ridge at a picture
                    // height of 1000 it is about 323 pixels. The rock noise moves the limit by up
                    // to 40 pixels either way, which frays the edge of the snow.
                    const double snowLine = h * (r.base + r.amplitude * 0.62);
                    if (horizon - y + (rock - 0.5) * h * 0.08 > snowLine)
                        c = mix(c, scale(qRgb(236, 240, 255), 0.9 + 0.12 * rock), 0.9);
                }
                // Squaring keeps the upper slopes clear: halfway down the haze is 17.5 percent,
                // near the foot almost 70.
                reinterpret_cast<QRgb *>(img.scanLine(y))[x] = mix(c, haze, depth * depth * 0.7);
            }
        }
    }

    // Conifers along the near shore.
    {
        // The block ends the painter before the lake loop writes to the scan lines directly.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        Scatter scatter(7);
        for (int i = 0; i < 140; ++i) {
            const double x = scatter.between(-20, w + 20);
            // Trees on the left 35 percent of the shore grow half as tall again.
            const double height = scatter.between(h * 0.02, h * 0.07) * (x < w * 0.35 ? 1.5 : 1);
            // The feet reach just below the horizon, where the lake then covers them, so no gap
            // shows at the waterline.
            const double base = horizon + 1;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(mix(qRgb(18, 40, 30), qRgb(40, 70, 50), scatter.next())));
            p.drawPolygon(QPolygonF {
                { x, base - height }, { x - height * 0.22, base }, { x + height * 0.22, base } });
        }
    }

    // The lake mirrors everything above it, darker, with ripples.
    for (int y = horizon; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double depth = static_cast<double>(y - horizon) / (h - horizon);
        // Row horizon mirrors horizon - 1, ten rows further down mirrors horizon - 11. The source
        // lies above the horizon, so it is never a row this loop has already changed.
        const int source = std::max(0, horizon - 1 - (y - horizon));
        const auto *mirror = reinterpret_cast<const QRgb *>(img.constScanLine(source));
        for (int x = 0; x < w; ++x) {
            // The noise cells grow from 2 to nearly 8 rows high towards the viewer, so near
            // ripples look larger.
            const double wave = fractalNoise(x / 90.0, y / (2.0 + depth * 6), 3, 90);
            // The sideways shift of the reflection grows from at most 2 pixels at the horizon to
            // about 14 at the bottom edge.
            const int dx = static_cast<int>((wave - 0.5) * (4 + depth * 24));
            QRgb c = mirror[std::clamp(x + dx, 0, w - 1)];
            c = mix(c, qRgb(22, 52, 80), 0.22 + 0.4 * depth);
            if (wave > 0.66)
                c = mix(c, qRgb(255, 240, 210), (wave - 0.66) * 2.2 * (1 - depth));
            line[x] = c;
        }
    }

    // A dark shore in the foreground, left.
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shore;
        shore.moveTo(0, h * 0.86);
        // The outline starts at 86 percent of the height and drops along a parabola to the bottom
        // edge at 45 percent of the width. The noise lifts it by up to 3 percent of the height.
        for (int x = 0; x <= w * 0.45; x += 8)
            shore.lineTo(x,
                h * (0.86 + 0.14 * std::pow(x / (w * 0.45), 2))
                    - fractalNoise(x / 40.0, 3, 4, 95) * h * 0.03);
        shore.lineTo(0, h);
        shore.closeSubpath();
        QLinearGradient earth(0, h * 0.84, 0, h);
        earth.setColorAt(0, QColor(52, 60, 38));
        earth.setColorAt(1, QColor(20, 24, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(earth);
        p.drawPath(shore);
    }
    addGrain(img, 4, 123);
    return img;
}

// Sky and sea are computed per pixel; everything else goes through one painter, back to front, so
// the order of the blocks decides what covers what.
QImage drawLighthouse(int w, int h)
{
    QImage img = canvas(w, h);
    const int horizon = static_cast<int>(h * 0.66);
    const std::vector<Stop> sky { { 0, { 8, 12, 38 } }, { 0.45, { 34, 38, 96 } },
        { 0.8, { 150, 84, 128 } }, { 1, { 250, 158, 100 } } };
    for (int y = 0; y < horizon; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = ramp(sky, static_cast<double>(y) / horizon);
    }
    // Sea: the evening light on the swell, fading with depth.
    for (int y = horizon; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double depth = static_cast<double>(y - horizon) / (h - horizon);
        // The square root darkens the water quickly below the horizon: a quarter of the way down
        // the blend is already at one half.
        const QRgb water = mix(qRgb(70, 58, 96), qRgb(8, 22, 40), std::sqrt(depth));
        for (int x = 0; x < w; ++x) {
            const double swell
                = fractalNoise(x / (60.0 + depth * 160), y / (3.0 + depth * 30), 4, 200);
            QRgb c = scale(water, 0.8 + swell * 0.5);
            if (swell > 0.62)
                c = mix(c, qRgb(250, 170, 110), (swell - 0.62) * 2.5 * (1 - depth));
            line[x] = c;
        }
    }

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Stars, thinning out towards the horizon.
    Scatter scatter(31);
    // The foam further down draws from the same generator, so changing the number of stars, or of
    // draws per star, moves the foam as well.
    for (int i = 0; i < 520; ++i) {
        // The power pushes stars upwards: 0.5 becomes about 0.33. They fill the upper 70 percent
        // of the sky, and their alpha falls to zero at the lower limit.
        const double x = scatter.between(0, w), y = std::pow(scatter.next(), 1.6) * horizon * 0.7;
        const int alpha
            = static_cast<int>(255 * (1 - y / (horizon * 0.7)) * scatter.between(0.3, 1));
        const double r = scatter.next() > 0.93 ? 1.4 : 0.7;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 250, 235, alpha));
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // Crescent moon.
    QPainterPath moon;
    moon.addEllipse(QPointF(w * 0.76, h * 0.09), 38, 38);
    QPainterPath bite;
    // The circle cut away is smaller but shifted up and left by about 18 pixels, so it crosses the
    // rim and leaves a crescent open on that side.
    bite.addEllipse(QPointF(w * 0.76 - 16, h * 0.09 - 8), 34, 34);
    QRadialGradient moonGlow(QPointF(w * 0.76, h * 0.09), 120);
    moonGlow.setColorAt(0, QColor(255, 250, 220, 60));
    moonGlow.setColorAt(1, QColor(255, 250, 220, 0));
    // The pen is still off from the star loop and stays off until the lantern bars; an outline set
    // in between would show on the beams and the tower.
    p.setBrush(moonGlow);
    p.drawEllipse(QPointF(w * 0.76, h * 0.09), 120, 120);
    p.setBrush(QColor(252, 246, 220));
    p.drawPath(moon.subtracted(bite));

    // The cliff, rising out of the sea on the left.
    const double cliffTop = h * 0.56;
    QPainterPath cliff;
    cliff.moveTo(0, cliffTop - 20);
    // The top edge is rough ground that bends down from 34 percent of the width and has dropped by
    // 6 percent of the height at the middle, where the side begins.
    for (int x = 0; x <= w * 0.5; x += 6)
        cliff.lineTo(x,
            cliffTop + (fractalNoise(x / 50.0, 1, 4, 300) - 0.5) * 30
                + std::pow(std::max(0.0, x - w * 0.34) / (w * 0.16), 2) * h * 0.06);
    // The side runs outwards to about 66 percent of the width at the bottom, with up to 30 pixels
    // of noise either way.
    for (int y = static_cast<int>(cliffTop + h * 0.06); y <= h; y += 8) {
        const double t = (y - cliffTop) / (h - cliffTop);
        cliff.lineTo(w * (0.5 + 0.16 * t) + (fractalNoise(3, y / 40.0, 4, 301) - 0.5) * 60, y);
    }
    cliff.lineTo(0, h);
    cliff.closeSubpath();
    QLinearGradient rock(0, 0, w * 0.6, 0);
    rock.setColorAt(0, QColor(26, 22, 32));
    rock.setColorAt(0.8, QColor(58, 46, 58));
    rock.setColorAt(1, QColor(96, 66, 70));
    p.setBrush(rock);
    p.drawPath(cliff);

    // Foam where the sea meets the rock.
    for (int i = 0; i < 900; ++i) {
        const double y = scatter.between(horizon, h);
        // Same slope as the side of the cliff, without its noise. If one changes, the other must
        // follow, or the foam leaves the rock.
        const double t = (y - cliffTop) / (h - cliffTop);
        const double x = w * (0.5 + 0.16 * t) + scatter.between(-10, 60);
        p.setBrush(QColor(230, 236, 245, static_cast<int>(scatter.between(40, 160))));
        p.drawEllipse(QPointF(x, y), scatter.between(2, 9), scatter.between(1, 3));
    }

    // Light beams and halo behind the tower.
    const double cx = w * 0.26, baseY = cliffTop - 6, topY = h * 0.27;
    // The lamp sits inside the lantern room, which spans topY - 50 to topY - 8. Beams and halo
    // start here and are drawn before the tower so that it covers their origin.
    const QPointF lamp(cx, topY - 34);
    for (int side : { -1, 1 }) {
        // Each beam fades to nothing at the picture's edge, while its polygon runs on beyond, so
        // the far end never shows.
        QLinearGradient beam(lamp, QPointF(side > 0 ? w : 0, lamp.y()));
        beam.setColorAt(0, QColor(255, 236, 170, 150));
        beam.setColorAt(1, QColor(255, 236, 170, 0));
        p.setBrush(beam);
        const double reach = side > 0 ? w * 1.1 : -w * 0.4;
        p.drawPolygon(QPolygonF { lamp + QPointF(0, -6), QPointF(cx + reach, lamp.y() - 90),
            QPointF(cx + reach, lamp.y() + 60), lamp + QPointF(0, 6) });
    }
    QRadialGradient halo(lamp, 110);
    halo.setColorAt(0, QColor(255, 240, 190, 200));
    halo.setColorAt(1, QColor(255, 240, 190, 0));
    p.setBrush(halo);
    p.drawEllipse(lamp, 110, 110);

    // Tower: red and white bands, shaded as a cylinder lit from the sunset side.
    const double baseHalf = 46, topHalf = 30;
    const int bands = 6;
    // Band 0 is the red one at the foot. Each band's upper width equals the lower width of the
    // next, giving a straight taper: 46 at the foot, 38 after three bands, 30 at the top.
    for (int b = 0; b < bands; ++b) {
        const double y0 = baseY - (baseY - topY) * b / bands;
        const double y1 = baseY - (baseY - topY) * (b + 1) / bands;
        const double half0 = baseHalf + (topHalf - baseHalf) * b / bands;
        const double half1 = baseHalf + (topHalf - baseHalf) * (b + 1) / bands;
        const QColor paint = b % 2 ? QColor(236, 230, 222) : QColor(196, 40, 42);
        // The gradient spans the full base width for every band, so the shading lines up along the
        // tower. A higher darker() factor is darker, which puts the brightest strip right of the
        // middle.
        QLinearGradient shade(cx - baseHalf, 0, cx + baseHalf, 0);
        shade.setColorAt(0, paint.darker(260));
        shade.setColorAt(0.65, paint.darker(120));
        shade.setColorAt(1, paint.darker(170));
        p.setBrush(shade);
        p.drawPolygon(QPolygonF {
            { cx - half0, y0 }, { cx + half0, y0 }, { cx + half1, y1 }, { cx - half1, y1 } });
    }
    // Gallery, lantern room and cap.
    p.setBrush(QColor(30, 26, 30));
    p.drawRect(QRectF(cx - topHalf - 10, topY - 8, 2 * topHalf + 20, 8));
    p.setBrush(QColor(255, 236, 170));
    p.drawRect(QRectF(cx - 20, topY - 50, 40, 42));
    p.setPen(QPen(QColor(30, 26, 30), 3));
    for (int bar = -1; bar <= 1; ++bar)
        p.drawLine(QPointF(cx + bar * 10, topY - 50), QPointF(cx + bar * 10, topY - 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 24, 28));
    // Angles are in sixteenths of a degree, so this is the upper half of the ellipse. Its centre
    // is at topY - 50, the top edge of the lantern room.
    p.drawChord(QRectF(cx - 26, topY - 74, 52, 48), 0, 180 * 16);
    p.setPen(QPen(QColor(30, 26, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx, topY - 74), QPointF(cx, topY - 92));
    p.setPen(Qt::NoPen);

    // Keeper's house with a lit window.
    p.setBrush(QColor(70, 60, 66));
    p.drawRect(QRectF(cx + 40, baseY - 60, 110, 62));
    p.setBrush(QColor(110, 34, 36));
    p.drawPolygon(
        QPolygonF { { cx + 32, baseY - 58 }, { cx + 95, baseY - 100 }, { cx + 158, baseY - 58 } });
    p.setBrush(QColor(255, 214, 130));
    p.drawRect(QRectF(cx + 100, baseY - 42, 22, 20));
    p.end();

    addGrain(img, 3, 321);
    return img;
}

QImage drawSunset(int w, int h)
{
    QImage img = canvas(w, h);
    const int horizon = static_cast<int>(h * 0.6);
    // The centre is 3 percent of the height above the horizon and the radius 8.5 percent. The sky
    // loop stops at the horizon, so the lower part of the disc is cut off by the sea.
    const QPointF sun(w * 0.5, horizon - h * 0.03);
    const double sunRadius = h * 0.085;
    const std::vector<Stop> sky { { 0, { 58, 28, 92 } }, { 0.4, { 186, 66, 84 } },
        { 0.75, { 248, 146, 68 } }, { 1, { 255, 212, 124 } } };
    for (int y = 0; y < horizon; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double t = static_cast<double>(y) / horizon;
        for (int x = 0; x < w; ++x) {
            QRgb c = ramp(sky, t);
            const double dx = (x - sun.x()) / w, dy = (y - sun.y()) / w;
            const double d = std::sqrt(dx * dx + dy * dy) * w;
            // Inside the disc the cube keeps the core pale: halfway out the blend has reached only
            // 12.5 percent. Outside, a glow fades with the squared distance.
            if (d < sunRadius)
                c = mix(qRgb(255, 252, 232), qRgb(255, 178, 80), std::pow(d / sunRadius, 3));
            else
                c = mix(c, qRgb(255, 220, 150), std::exp(-(dx * dx + dy * dy) * 40) * 0.7);
            // Long thin clouds, lit from below.
            const double n = fractalNoise(x / 340.0, y / 16.0, 5, 500);
            // Clouds grow denser towards the horizon. The product can exceed 1 there, which mix()
            // clamps.
            const double cloud = std::clamp((n - 0.55) * 4, 0.0, 1.0) * (0.3 + t);
            const QRgb cloudColour = mix(qRgb(96, 40, 84), qRgb(255, 170, 110), t * t);
            line[x] = mix(c, cloudColour, cloud * 0.9);
        }
    }
    for (int y = horizon; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double depth = static_cast<double>(y - horizon) / (h - horizon);
        const QRgb water = mix(qRgb(160, 76, 80), qRgb(28, 18, 50), std::sqrt(depth));
        // Half the width of the light on the water, growing from 0.8 to about 3.2 sun radii
        // towards the viewer.
        const double columnHalf = sunRadius * (0.8 + depth * 2.4);
        for (int x = 0; x < w; ++x) {
            const double ripple
                = fractalNoise(x / (30.0 + depth * 60), y / (1.5 + depth * 8), 3, 510);
            QRgb c = scale(water, 0.85 + ripple * 0.35);
            const double across = std::abs(x - sun.x()) / columnHalf;
            // Inside the column, only ripples above 0.5 catch light, which breaks it into streaks.
            // The bound on `across` also keeps the falloff towards the sides positive.
            if (across < 1 && ripple > 0.5)
                c = mix(c, qRgb(255, 214, 140), (ripple - 0.5) * 2.6 * (1 - across * across));
            line[x] = c;
        }
    }
    // A few birds heading home.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 16, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Scatter scatter(55);
    for (int i = 0; i < 7; ++i) {
        const QPointF at(w * scatter.between(0.18, 0.42), h * scatter.between(0.14, 0.32));
        // The width of one wing, so a bird is 14 to 28 pixels across. The two curves meet at `at`,
        // and without a brush only their strokes are drawn.
        const double span = scatter.between(7, 14);
        QPainterPath bird;
        bird.moveTo(at + QPointF(-span, -span * 0.3));
        bird.quadTo(at + QPointF(-span * 0.4, -span * 0.55), at);
        bird.quadTo(at + QPointF(span * 0.4, -span * 0.55), at + QPointF(span, -span * 0.3));
        p.drawPath(bird);
    }
    p.end();
    addGrain(img, 3, 555);
    return img;
}

QImage drawBalloons(int w, int h)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(86, 160, 236));
    sky.setColorAt(1, QColor(206, 234, 255));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);

    Scatter scatter(77);
    for (int c = 0; c < 4; ++c) {
        const QPointF at(scatter.between(0, w), scatter.between(20, h * 0.5));
        p.setBrush(QColor(255, 255, 255, 210));
        // Six overlapping ellipses from -30 to 30 in steps of 12, every second one raised by 6
        // pixels.
        for (int puff = 0; puff < 6; ++puff)
            p.drawEllipse(at + QPointF(puff * 12 - 30, (puff % 2) * -6), 16, 12);
    }
    // Hills.
    QPainterPath far, near;
    far.moveTo(0, h);
    near.moveTo(0, h);
    // The noise only lifts the outlines: the far crest stays between 66 and 78 percent of the
    // height, the near one between 82 and 90, so the far hills remain visible.
    for (int x = 0; x <= w; x += 4) {
        far.lineTo(x, h * 0.78 - fractalNoise(x / 90.0, 0, 3, 80) * h * 0.12);
        near.lineTo(x, h * 0.9 - fractalNoise(x / 60.0, 5, 3, 81) * h * 0.08);
    }
    far.lineTo(w, h);
    near.lineTo(w, h);
    p.setBrush(QColor(110, 170, 90));
    p.drawPath(far);
    p.setBrush(QColor(60, 130, 60));
    p.drawPath(near);

    // Colours, spots and sizes are parallel arrays with one entry per balloon; the loop count of 4
    // must match them.
    const QColor palettes[][2]
        = { { { 230, 50, 50 }, { 255, 220, 60 } }, { { 40, 90, 200 }, { 250, 250, 250 } },
              { { 250, 140, 30 }, { 140, 40, 160 } }, { { 30, 160, 120 }, { 250, 220, 80 } } };
    const QPointF spots[] = { { 0.22, 0.36 }, { 0.55, 0.22 }, { 0.8, 0.45 }, { 0.4, 0.6 } };
    const double sizes[] = { 1.0, 1.25, 0.8, 0.6 };
    for (int b = 0; b < 4; ++b) {
        const QPointF c(spots[b].x() * w, spots[b].y() * h);
        const double r = 34 * sizes[b];
        QPainterPath envelope;
        // Two mirrored curves run from the lower tip over the crown and back.
        envelope.moveTo(c + QPointF(0, r * 1.35));
        envelope.cubicTo(c + QPointF(-r * 1.5, r * 0.2), c + QPointF(-r * 1.2, -r * 1.3),
            c + QPointF(0, -r * 1.2));
        envelope.cubicTo(c + QPointF(r * 1.2, -r * 1.3), c + QPointF(r * 1.5, r * 0.2),
            c + QPointF(0, r * 1.35));
        // The clip must not outlive the stripes and shading, because ropes and basket hang partly
        // outside the envelope.
        p.save();
        p.setClipPath(envelope);
        // Eight stripes reach about 1.14 r to each side, enough to cover the envelope. Adding 4
        // keeps the colour index from going negative, and the extra half pixel of width hides
        // seams.
        for (int stripe = -4; stripe < 4; ++stripe) {
            p.setBrush(palettes[b][(stripe + 4) % 2]);
            p.drawRect(QRectF(c.x() + stripe * r / 3.5, c.y() - r * 1.4, r / 3.5 + 0.5, r * 3));
        }
        QRadialGradient light(c + QPointF(-r * 0.4, -r * 0.5), r * 1.8);
        light.setColorAt(0, QColor(255, 255, 255, 90));
        light.setColorAt(0.6, QColor(255, 255, 255, 0));
        light.setColorAt(1, QColor(0, 0, 40, 90));
        p.setBrush(light);
        p.drawRect(QRectF(c.x() - r * 2, c.y() - r * 2, r * 4, r * 4));
        p.restore();
        p.setPen(QPen(QColor(80, 60, 40), 1.0));
        p.drawLine(c + QPointF(-r * 0.3, r * 1.3), c + QPointF(-r * 0.2, r * 1.75));
        p.drawLine(c + QPointF(r * 0.3, r * 1.3), c + QPointF(r * 0.2, r * 1.75));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(140, 90, 50));
        p.drawRect(QRectF(c.x() - r * 0.25, c.y() + r * 1.72, r * 0.5, r * 0.35));
    }
    p.end();
    return img;
}

QImage drawMosaic(int w, int h)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(226, 220, 204));
    const int tile = 20;
    // The loops go on while a tile still starts inside the picture, so partial tiles fill the
    // right and bottom edges.
    for (int ty = 0; ty * tile < h; ++ty) {
        for (int tx = 0; tx * tile < w; ++tx) {
            const double x0 = tx * tile, y0 = ty * tile;
            // Two triangles per tile; hue follows a slow swirl across the picture.
            for (int half = 0; half < 2; ++half) {
                // Sample points near the middle of each triangle: (6, 14) in the lower left one,
                // (14, 6) in the upper right one.
                const double u = (x0 + (half ? 14 : 6)) / w, v = (y0 + (half ? 6 : 14)) / h;
                const double swirl = std::sin(u * 5.0 + std::cos(v * 4.0) * 1.5) * 0.5 + 0.5;
                // The sum can pass 1, for example 0.8 + 0.3 + 0.04 = 1.14; the remainder wraps it
                // round the colour circle to 0.14.
                const double hue = std::fmod(swirl * 0.8 + v * 0.3 + half * 0.04, 1.0);
                // Doubling tx gives the two halves of a tile different lattice points.
                const double jitter = lattice(tx * 2 + half, ty, 900);
                const QColor colour = QColor::fromHsvF(static_cast<float>(hue),
                    static_cast<float>(0.55 + 0.35 * jitter),
                    static_cast<float>(0.7 + 0.3 * swirl));
                p.setPen(QPen(QColor(226, 220, 204), 1.5));
                p.setBrush(colour);
                if (half == 0)
                    p.drawPolygon(
                        QPolygonF { { x0, y0 }, { x0, y0 + tile }, { x0 + tile, y0 + tile } });
                else
                    p.drawPolygon(
                        QPolygonF { { x0, y0 }, { x0 + tile, y0 }, { x0 + tile, y0 + tile } });
            }
        }
    }
    p.end();
    // The palette comes from the finished picture, including the blended edge colours.
    // ThresholdDither picks the closest entry without dithering, so the tiles stay flat.
    return img.convertToFormat(
        QImage::Format_Indexed8, medianCutPalette(img, 256), Qt::ThresholdDither);
}

QImage drawPinwheelFrame(int size, int frame, int frames)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient back(QPointF(size * 0.5, size * 0.4), size * 0.8);
    back.setColorAt(0, QColor(255, 252, 236));
    back.setColorAt(1, QColor(200, 224, 248));
    p.fillRect(img.rect(), back);
    const QPointF hub(size * 0.5, size * 0.42);
    p.setPen(QPen(QColor(150, 100, 60), size * 0.035, Qt::SolidLine, Qt::RoundCap));
    // The stick is drawn before the rotation is set, so it stands still while the blades turn.
    p.drawLine(hub, QPointF(size * 0.5, size * 0.96));

    // Four blades: a quarter turn over the whole loop repeats the picture exactly.
    const QColor blades[]
        = { { 230, 52, 60 }, { 250, 196, 40 }, { 40, 120, 220 }, { 50, 170, 90 } };
    p.translate(hub);
    // Frames count from 0 and `frames` must not be 0; frame 5 of 10 turns the blades by 45
    // degrees.
    p.rotate(90.0 * frame / frames);
    const double r = size * 0.36;
    for (int b = 0; b < 4; ++b) {
        QPainterPath blade;
        blade.moveTo(0, 0);
        blade.lineTo(r, 0);
        blade.quadTo(r * 0.9, -r * 0.8, 0, -r);
        blade.closeSubpath();
        p.setPen(QPen(blades[b].darker(140), 1.2));
        p.setBrush(blades[b]);
        p.drawPath(blade);
        QPainterPath fold;
        fold.moveTo(0, 0);
        fold.lineTo(r, 0);
        fold.quadTo(r * 0.45, -r * 0.2, 0, -r);
        fold.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(blades[b].lighter(130));
        p.drawPath(fold);
        // The rotations add up, so each blade is drawn with the same coordinates in the next
        // quadrant; after four the painter is back at the angle of the frame.
        p.rotate(90);
    }
    p.setBrush(QColor(250, 250, 250));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawEllipse(QPointF(0, 0), size * 0.035, size * 0.035);
    p.end();
    return img;
}

QImage drawCompass(int size)
{
    QImage img = clearCanvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 64 by 64 grid. Pen widths scale along with them.
    p.scale(size / 64.0, size / 64.0);
    const QPointF c(32, 32);
    QRadialGradient brass(QPointF(24, 20), 44);
    brass.setColorAt(0, QColor(255, 236, 160));
    brass.setColorAt(1, QColor(160, 110, 30));
    p.setPen(QPen(QColor(90, 60, 20), 1.5));
    p.setBrush(brass);
    p.drawEllipse(c, 30, 30);
    QRadialGradient face(QPointF(28, 26), 30);
    face.setColorAt(0, QColor(255, 255, 250));
    face.setColorAt(1, QColor(220, 214, 196));
    p.setBrush(face);
    p.setPen(QPen(QColor(120, 90, 40), 1));
    p.drawEllipse(c, 25, 25);
    for (int tick = 0; tick < 16; ++tick) {
        p.save();
        p.translate(c);
        p.rotate(tick * 22.5);
        p.setPen(QPen(QColor(80, 70, 60), tick % 4 ? 0.8 : 1.6));
        // Every fourth tick, 90 degrees apart, is longer and thicker. Save and restore make each
        // angle count from zero.
        p.drawLine(QPointF(0, -24), QPointF(0, tick % 4 ? -21.5 : -19.5));
        p.restore();
    }
    // Eight-pointed star; north in red.
    for (int point = 0; point < 8; ++point) {
        p.save();
        p.translate(c);
        p.rotate(point * 45);
        const double length = point % 2 ? 12 : 19, width = point % 2 ? 3 : 4.5;
        const QColor dark = point == 0 ? QColor(200, 30, 30) : QColor(50, 56, 80);
        const QColor light = point == 0 ? QColor(255, 110, 100) : QColor(150, 160, 190);
        p.setPen(Qt::NoPen);
        p.setBrush(dark);
        // Each point is split along its axis into a dark and a light half, which makes it look
        // folded. Odd points lie on the diagonals and are shorter and narrower.
        p.drawPolygon(QPolygonF { { 0, 0 }, { 0, -length }, { -width, -width } });
        p.setBrush(light);
        p.drawPolygon(QPolygonF { { 0, 0 }, { 0, -length }, { width, -width } });
        p.restore();
    }
    p.setBrush(QColor(200, 160, 60));
    p.setPen(QPen(QColor(90, 60, 20), 0.8));
    p.drawEllipse(c, 2.5, 2.5);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The arrow is laid out in pixels and does not scale with `size`. With its shadow it reaches about
// 19 across and 28 down, so a smaller image would cut it off.
QImage drawPointer(int size)
{
    QImage img = clearCanvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The classic arrow, its tip on pixel (1, 1), the hotspot.
    const QPolygonF arrow { { 1.5, 1.5 }, { 1.5, 22.5 }, { 6.5, 17.5 }, { 10, 25.5 }, { 13.5, 24 },
        { 10.2, 16.2 }, { 17, 16.2 } };
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow goes first, two pixels right and down, so the arrow covers most of it.
    p.drawPolygon(arrow.translated(2, 2));
    QLinearGradient fill(0, 0, 16, 24);
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(214, 222, 240));
    // The mitre join keeps the corners of the outline pointed, above all the tip.
    p.setPen(QPen(QColor(0, 0, 0), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(fill);
    p.drawPolygon(arrow);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace assetgen
