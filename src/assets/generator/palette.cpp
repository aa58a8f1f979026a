/*
 * Reduces pictures to small sets of colours. Palettes are either fixed or built from a histogram
 * of the picture, soft alpha is turned into on/off alpha, and pixels are replaced by palette
 * entries while the rounding error moves on to their neighbours. The functions share no state and
 * leave their input image unchanged. The output of flattenAlpha, where alpha is 0 or 255, suits
 * the other steps: medianCutPalette counts pixels of alpha 255, and ditherToPalette skips those of
 * alpha 0 and asks nearestIndex about the rest.
 */
#include "palette.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace assetgen {

QList<QRgb> vgaPalette()
{
    return { qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0), qRgb(0, 0, 128),
        qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192), qRgb(128, 128, 128),
        qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255),
        qRgb(0, 255, 255), qRgb(255, 255, 255) };
}

namespace {

struct WeightedColour {
    std::array<int, 3> rgb;
    long long count;
};

using Box = std::vector<WeightedColour>;

// Returns 0, 1 or 2 for red, green or blue and stores the spread of that channel in *range. On a
// tie the earlier channel wins.
int longestAxis(const Box &box, int *range)
{
    std::array<int, 3> lo { 255, 255, 255 }, hi { 0, 0, 0 };
    for (const auto &c : box) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c.rgb[a]);
            hi[a] = std::max(hi[a], c.rgb[a]);
        }
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
        if (hi[a] - lo[a] > hi[axis] - lo[axis])
            axis = a;
    }
    *range = hi[axis] - lo[axis];
    return axis;
}

} // namespace

QList<QRgb> medianCutPalette(const QImage &image, int colours)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, long long> histogram;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) == 255)
                ++histogram[line[x] | 0xff000000u];
        }
    }
    std::vector<Box> boxes(1);
    for (const auto &[rgb, count] : histogram)
        boxes[0].push_back({ { qRed(rgb), qGreen(rgb), qBlue(rgb) }, count });
    // Without an opaque pixel the palette is empty. Past this point each box holds at least one
    // colour, so the averages below never divide by zero.
    if (boxes[0].empty())
        return {};

    while (static_cast<int>(boxes.size()) < colours) {
        // Split the box with the widest spread; a box of one colour cannot be split.
        int best = -1, bestRange = 0, bestAxis = 0;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
            int range = 0;
            const int axis = longestAxis(boxes[i], &range);
            if (boxes[i].size() > 1 && range > bestRange) {
                best = i;
                bestRange = range;
                bestAxis = axis;
            }
        }
        if (best < 0)
            break;
        Box &box = boxes[best];
        std::sort(box.begin(), box.end(),
            [bestAxis](const auto &a, const auto &b) { return a.rgb[bestAxis] < b.rgb[bestAxis]; });
        long long total = 0;
        for (const auto &c : box)
            total += c.count;
        long long running = 0;
        // The cut stays between 1 and size - 1, so neither half is empty. With counts 1, 1, 6 the
        // running sums 1 and 2 stay below half of 8, the loop runs out, and the cut is 2: two
        // colours below, one above.
        size_t cut = 1;
        for (size_t i = 0; i + 1 < box.size(); ++i) {
            running += box[i].count;
            cut = i + 1;
            if (running * 2 >= total)
                break;
        }
        // The upper half is copied before the resize drops it. The push_back may move the boxes in
        // memory, so the reference `box` must not be used after it.
        Box upper(box.begin() + static_cast<long>(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }

    QList<QRgb> palette;
    for (const auto &box : boxes) {
        long long sum[3] = { 0, 0, 0 }, total = 0;
        for (const auto &c : box) {
            for (int a = 0; a < 3; ++a)
                sum[a] += c.rgb[a] * c.count;
            total += c.count;
        }
        // Each entry is the pixel-weighted mean of its box; adding half the total rounds to the
        // nearest value.
        palette.push_back(qRgb(static_cast<int>((sum[0] + total / 2) / total),
            static_cast<int>((sum[1] + total / 2) / total),
            static_cast<int>((sum[2] + total / 2) / total)));
    }
    return palette;
}

int nearestIndex(const QList<QRgb> &palette, QRgb colour)
{
    int best = 0;
    long long bestDistance = -1;
    for (int i = 0; i < palette.size(); ++i) {
        const long long dr = qRed(palette[i]) - qRed(colour);
        const long long dg = qGreen(palette[i]) - qGreen(colour);
        const long long db = qBlue(palette[i]) - qBlue(colour);
        // Green errors weigh most and blue least: a difference of 10 costs 400 in green, 300 in
        // red and 200 in blue. On a tie the lower index wins, and an empty palette yields 0.
        const long long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QImage flattenAlpha(const QImage &image, QRgb matte, int threshold)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            if (a < threshold) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            // Adding 127 rounds the division: white over black at alpha 128 gives (32640 + 127) /
            // 255 = 128. At alpha 255 the pixel keeps its colour.
            auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
            line[x] = qRgb(mix(qRed(p), qRed(matte)), mix(qGreen(p), qGreen(matte)),
                mix(qBlue(p), qBlue(matte)));
        }
    }
    return out;
}

QImage ditherToPalette(const QImage &image, const QList<QRgb> &palette)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const int w = out.width();
    // Two rows of error take turns as current and next. Each has a spare cell at both ends, so x -
    // 1 and x + 1 need no edge checks.
    std::vector<std::array<float, 3>> error(static_cast<size_t>(w + 2) * 2, { 0, 0, 0 });
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        auto *here = &error[static_cast<size_t>(y % 2) * (w + 2) + 1];
        auto *next = &error[static_cast<size_t>((y + 1) % 2) * (w + 2) + 1];
        // This row still holds the errors already used for the line above, so it is cleared before
        // it collects new ones.
        for (int x = -1; x <= w; ++x)
            next[x] = { 0, 0, 0 };
        for (int x = 0; x < w; ++x) {
            // A clear pixel takes no colour and passes nothing on; error that reached it is
            // dropped.
            if (qAlpha(line[x]) == 0)
                continue;
            const float want[3] = { qRed(line[x]) + here[x][0], qGreen(line[x]) + here[x][1],
                qBlue(line[x]) + here[x][2] };
            // Clamping serves the lookup alone. The error below is taken from the unclamped value,
            // so what was cut off is still spread.
            auto clamp = [](float v) { return std::clamp(static_cast<int>(v + 0.5f), 0, 255); };
            const QRgb chosen = palette[nearestIndex(
                palette, qRgb(clamp(want[0]), clamp(want[1]), clamp(want[2])))];
            line[x] = chosen;
            const float err[3]
                = { want[0] - qRed(chosen), want[1] - qGreen(chosen), want[2] - qBlue(chosen) };
            for (int a = 0; a < 3; ++a) {
                here[x + 1][a] += err[a] * 7 / 16;
                next[x - 1][a] += err[a] * 3 / 16;
                next[x][a] += err[a] * 5 / 16;
                next[x + 1][a] += err[a] * 1 / 16;
            }
        }
    }
    return out;
}

} // namespace assetgen
