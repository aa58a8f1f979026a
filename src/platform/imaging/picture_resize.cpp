#include "picture_resize.h"

#include "parallel_rows.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace pictures {

namespace {

// Weights are fixed-point with 14 fraction bits: a pair of them fits the
// 16-bit lanes that one multiply-add instruction sums into 32 bits.
constexpr int weightBits = 14;
constexpr int weightOne = 1 << weightBits;
constexpr double lanczosLobes = 3.0;
constexpr double pi = 3.14159265358979323846;

double triangle(double x)
{
    return std::max(0.0, 1.0 - std::abs(x));
}

// The filter of one axis: for every target pixel, the first source pixel it
// reads, how many it reads, and their weights in pairs (low 16 bits for the
// even tap, high 16 bits for the odd one; an odd count ends with a zero).
struct AxisFilter {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> pairOffset;
    std::vector<int32_t> pairs;
    int lowest = 0; // the first source pixel any target pixel reads
    int highest = 0; // one past the last
    // For the horizontal pass with AVX2: each target pixel's weights in
    // groups of four taps (zero past its count), a group as eight lanes,
    // the first pair four times, then the second pair four times.
    std::vector<int32_t> quads;
    std::vector<int> quadOffset;
    // Where every weight is a small whole multiple of 2^byteShift (the
    // binomial kernels): the weights so divided, in pairs of signed bytes,
    // for the vertical pass that multiplies bytes by bytes; -1 where not.
    int byteShift = -1;
    std::vector<uint16_t> bytePairs;

    int32_t weight(int target, int tap) const
    {
        const int32_t pair = pairs[size_t(pairOffset[size_t(target)] + tap / 2)];
        return tap % 2 ? int16_t(uint32_t(pair) >> 16) : int16_t(pair & 0xffff);
    }
};

// Finishes target pixel i of an axis from the weights of the source pixels
// [lo, lo + weights.size()) (taps beyond the edges already folded onto
// them), summing to `sum`: trims taps of no weight, turns the weights into
// fixed point summing to exactly one, and stores them in pairs.
void addTarget(AxisFilter &axis, int i, int lo, std::vector<double> &weights, double sum,
    std::vector<int> &fixed)
{
    int a = 0, b = int(weights.size()) - 1;
    while (a < b && weights[size_t(a)] == 0.0)
        ++a;
    while (b > a && weights[size_t(b)] == 0.0)
        --b;
    if (sum == 0.0) { // cannot happen with these kernels; be safe
        weights.assign(weights.size(), 0.0);
        weights[size_t(a)] = sum = 1.0;
    }
    fixed.assign(size_t(b - a + 1), 0);
    int total = 0, largest = 0;
    for (int k = a; k <= b; ++k) {
        const int w = int(std::lround(weights[size_t(k)] / sum * weightOne));
        fixed[size_t(k - a)] = w;
        total += w;
        if (std::abs(w) > std::abs(fixed[size_t(largest)]))
            largest = k - a;
    }
    // The weights sum to exactly one, so flat areas stay exactly flat.
    fixed[size_t(largest)] += weightOne - total;

    axis.first[size_t(i)] = lo + a;
    axis.count[size_t(i)] = int(fixed.size());
    axis.pairOffset[size_t(i)] = int(axis.pairs.size());
    for (size_t k = 0; k < fixed.size(); k += 2) {
        const int even = fixed[k];
        const int odd = k + 1 < fixed.size() ? fixed[k + 1] : 0;
        axis.pairs.push_back(
            int32_t((uint32_t(uint16_t(int16_t(odd))) << 16) | uint32_t(uint16_t(int16_t(even)))));
    }
    axis.lowest = std::min(axis.lowest, lo + a);
    axis.highest = std::max(axis.highest, lo + b + 1);
}

AxisFilter emptyAxis(int length, int targetLength)
{
    AxisFilter axis;
    axis.first.resize(size_t(targetLength));
    axis.count.resize(size_t(targetLength));
    axis.pairOffset.resize(size_t(targetLength));
    axis.lowest = length;
    axis.highest = 0;
    return axis;
}

// Target pixel i covers the source span [origin + i·scale, origin + (i+1)·scale)
// of an axis with `length` pixels; pixels beyond the edges repeat the edge.
AxisFilter makeAxisFilter(int length, double origin, double span, int targetLength)
{
    AxisFilter axis = emptyAxis(length, targetLength);
    const double scale = span / targetLength;
    const bool shrinking = scale > 1.0;
    const double stretch = shrinking ? scale : 1.0;
    const double support = (shrinking ? lanczosLobes : 1.0) * stretch;

    std::vector<double> weights;
    std::vector<int> fixed;
    for (int i = 0; i < targetLength; ++i) {
        const double centre = origin + (i + 0.5) * scale;
        const int from = int(std::floor(centre - support));
        const int to = int(std::ceil(centre + support));
        // Taps outside the picture fold onto its edge pixels.
        const int lo = std::clamp(from, 0, length - 1);
        const int hi = std::clamp(to, 0, length - 1);
        weights.assign(size_t(hi - lo + 1), 0.0);
        double sum = 0;
        // The taps step by 1 / stretch through the kernel; both sines of the
        // window follow by rotation instead of a sine per tap.
        const double x0 = (from + 0.5 - centre) / stretch;
        const double step = 1.0 / stretch;
        double s1 = std::sin(pi * x0), c1 = std::cos(pi * x0);
        double s3 = std::sin(pi * x0 / lanczosLobes), c3 = std::cos(pi * x0 / lanczosLobes);
        const double ds1 = std::sin(pi * step), dc1 = std::cos(pi * step);
        const double ds3 = std::sin(pi * step / lanczosLobes),
                     dc3 = std::cos(pi * step / lanczosLobes);
        for (int j = from; j <= to; ++j) {
            const double x = (j + 0.5 - centre) / stretch;
            double w;
            if (!shrinking)
                w = triangle(x);
            else if (std::abs(x) >= lanczosLobes)
                w = 0.0;
            else if (std::abs(x) < 1e-9)
                w = 1.0;
            else
                w = lanczosLobes * s1 * s3 / (pi * pi * x * x);
            weights[size_t(std::clamp(j, 0, length - 1) - lo)] += w;
            sum += w;
            const double n1 = s1 * dc1 + c1 * ds1, n3 = s3 * dc3 + c3 * ds3;
            c1 = c1 * dc1 - s1 * ds1;
            c3 = c3 * dc3 - s3 * ds3;
            s1 = n1;
            s3 = n3;
        }
        addTarget(axis, i, lo, weights, sum, fixed);
    }
    return axis;
}

// Reducing an axis by `factor` (2 or 4) with a binomial kernel: reduced
// pixel i stands for the source pixels [factor·i, factor·i + factor) and
// weighs the 3·factor − 2 around them, [1 3 3 1] for two and the same
// applied twice, [1 3 6 10 12 12 10 6 3 1], for four. Its response falls to
// nothing at the frequencies that would fold back into what a later filter
// keeps, so the reduced picture can be filtered on as if it were the
// source. Gives the reduced pixels [from, from + count).
AxisFilter makeReducingFilter(int length, int factor, int from, int count)
{
    static const double half[] = { 1, 3, 3, 1 };
    static const double quarter[] = { 1, 3, 6, 10, 12, 12, 10, 6, 3, 1 };
    const double *kernel = factor == 4 ? quarter : half;
    const int taps = 3 * factor - 2;
    AxisFilter axis = emptyAxis(length, count);
    std::vector<double> weights;
    std::vector<int> fixed;
    for (int k = 0; k < count; ++k) {
        const int start = factor * (from + k) - (factor - 1);
        const int lo = std::clamp(start, 0, length - 1);
        const int hi = std::clamp(start + taps - 1, 0, length - 1);
        weights.assign(size_t(hi - lo + 1), 0.0);
        double sum = 0;
        for (int t = 0; t < taps; ++t) {
            weights[size_t(std::clamp(start + t, 0, length - 1) - lo)] += kernel[t];
            sum += kernel[t];
        }
        addTarget(axis, k, lo, weights, sum, fixed);
    }
    return axis;
}

// Finds the largest shift that leaves every weight of the axis a whole
// signed byte whose sum over 255s stays within 16 bits, and lays the
// weights out for verticalBytesAvx2; leaves byteShift at -1 where none does.
void addBytePairs(AxisFilter &axis)
{
    for (int shift = weightBits - 1; shift >= weightBits - 7; --shift) {
        bool fits = true;
        for (size_t i = 0; fits && i < axis.count.size(); ++i) {
            int reach = 0;
            for (int k = 0; k < axis.count[i]; ++k) {
                const int w = axis.weight(int(i), k);
                fits = fits && w % (1 << shift) == 0 && std::abs(w >> shift) <= 127;
                reach += std::abs(w >> shift);
            }
            fits = fits && reach * 255 <= 32767;
        }
        if (!fits)
            continue;
        axis.byteShift = shift;
        for (size_t i = 0; i < axis.count.size(); ++i) {
            for (int k = 0; k < axis.count[i]; k += 2) {
                const int even = axis.weight(int(i), k) >> shift;
                const int odd = k + 1 < axis.count[i] ? axis.weight(int(i), k + 1) >> shift : 0;
                axis.bytePairs.push_back(
                    uint16_t(uint8_t(int8_t(even)) | uint8_t(int8_t(odd)) << 8));
            }
        }
        return;
    }
}

inline __m128i roundAndPack(__m128i a, __m128i b, __m128i c, __m128i d)
{
    const __m128i half = _mm_set1_epi32(weightOne / 2);
    a = _mm_srai_epi32(_mm_add_epi32(a, half), weightBits);
    b = _mm_srai_epi32(_mm_add_epi32(b, half), weightBits);
    c = _mm_srai_epi32(_mm_add_epi32(c, half), weightBits);
    d = _mm_srai_epi32(_mm_add_epi32(d, half), weightBits);
    return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

inline uint8_t clampByte(int32_t acc)
{
    return uint8_t(std::clamp((acc + weightOne / 2) >> weightBits, 0, 255));
}

// Sums the weighted source rows of one target row over the bytes [x, end)
// in steps of 16, from source byte `from`; returns where it stopped.
int verticalSse2(const uchar *source, qsizetype sourceStride, int first, int count,
    const int32_t *pairs, int from, int x, int end, uchar *out)
{
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= end; x += 16) {
        __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        for (int k = 0; k < count; k += 2) {
            const uchar *a = source + (first + k) * sourceStride + from + x;
            // An odd last tap is paired with itself at weight zero.
            const uchar *b = k + 1 < count ? a + sourceStride : a;
            const __m128i w = _mm_set1_epi32(pairs[k / 2]);
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
            const __m128i lo = _mm_unpacklo_epi8(pa, pb);
            const __m128i hi = _mm_unpackhi_epi8(pa, pb);
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), roundAndPack(s0, s1, s2, s3));
    }
    return x;
}

// The same in steps of 32 where the processor has AVX2. Unpacking and
// packing both work within 128-bit lanes, so the bytes come back in order.
__attribute__((target("avx2"))) int verticalAvx2(const uchar *source, qsizetype sourceStride,
    int first, int count, const int32_t *pairs, int from, int x, int end, uchar *out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(weightOne / 2);
    for (; x + 32 <= end; x += 32) {
        __m256i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        for (int k = 0; k < count; k += 2) {
            const uchar *a = source + (first + k) * sourceStride + from + x;
            const uchar *b = k + 1 < count ? a + sourceStride : a;
            const __m256i w = _mm256_set1_epi32(pairs[k / 2]);
            const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a));
            const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b));
            const __m256i lo = _mm256_unpacklo_epi8(pa, pb);
            const __m256i hi = _mm256_unpackhi_epi8(pa, pb);
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), w));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), w));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), w));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), w));
        }
        s0 = _mm256_srai_epi32(_mm256_add_epi32(s0, half), weightBits);
        s1 = _mm256_srai_epi32(_mm256_add_epi32(s1, half), weightBits);
        s2 = _mm256_srai_epi32(_mm256_add_epi32(s2, half), weightBits);
        s3 = _mm256_srai_epi32(_mm256_add_epi32(s3, half), weightBits);
        const __m256i packed
            = _mm256_packus_epi16(_mm256_packs_epi32(s0, s1), _mm256_packs_epi32(s2, s3));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), packed);
    }
    return x;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// One target row of the vertical pass over the bytes [x, end) of the source
// rows the filter names, counted from source byte `from`.
// The vertical pass for weights that are whole bytes once shifted: the
// bytes of two rows interleaved and multiplied by a pair of byte weights
// give 16-bit sums in one instruction, twice the bytes a step of the
// general pass. The sums are the general pass's divided by 2^shift, and
// rounded the same way, so the result is the same.
__attribute__((target("avx2"))) int verticalBytesAvx2(const uchar *source, qsizetype sourceStride,
    int first, int count, const uint16_t *pairs, int shift, int from, int x, int end, uchar *out)
{
    const __m256i half = _mm256_set1_epi16(int16_t(1 << (weightBits - 1 - shift)));
    const __m128i bits = _mm_cvtsi32_si128(weightBits - shift);
    for (; x + 32 <= end; x += 32) {
        __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
        for (int k = 0; k < count; k += 2) {
            const uchar *a = source + (first + k) * sourceStride + from + x;
            const uchar *b = k + 1 < count ? a + sourceStride : a;
            const __m256i w = _mm256_set1_epi16(int16_t(pairs[k / 2]));
            const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a));
            const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b));
            lo = _mm256_add_epi16(lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(pa, pb), w));
            hi = _mm256_add_epi16(hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(pa, pb), w));
        }
        lo = _mm256_sra_epi16(_mm256_add_epi16(lo, half), bits);
        hi = _mm256_sra_epi16(_mm256_add_epi16(hi, half), bits);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), _mm256_packus_epi16(lo, hi));
    }
    return x;
}

void verticalRow(const uchar *source, qsizetype sourceStride, const AxisFilter &axis, int row,
    int from, int x, int end, uchar *out)
{
    const int first = axis.first[size_t(row)];
    const int count = axis.count[size_t(row)];
    const int32_t *pairs = axis.pairs.data() + axis.pairOffset[size_t(row)];
    if (hasAvx2() && axis.byteShift >= 0)
        x = verticalBytesAvx2(source, sourceStride, first, count,
            axis.bytePairs.data() + axis.pairOffset[size_t(row)], axis.byteShift, from, x, end,
            out);
    if (hasAvx2())
        x = verticalAvx2(source, sourceStride, first, count, pairs, from, x, end, out);
    x = verticalSse2(source, sourceStride, first, count, pairs, from, x, end, out);
    for (; x < end; ++x) {
        int32_t acc = 0;
        for (int k = 0; k < count; ++k)
            acc += axis.weight(row, k) * source[(first + k) * sourceStride + from + x];
        out[x] = clampByte(acc);
    }
}

// Lays the horizontal filter's weights out in groups of four taps for the
// AVX2 pass (see AxisFilter::quads).
void addQuads(AxisFilter &axis)
{
    const size_t targets = axis.count.size();
    axis.quadOffset.resize(targets);
    for (size_t x = 0; x < targets; ++x) {
        axis.quadOffset[x] = int(axis.quads.size());
        const int count = axis.count[x];
        const int32_t *pairs = axis.pairs.data() + axis.pairOffset[x];
        const int pairCount = (count + 1) / 2;
        for (int k = 0; k < count; k += 4) {
            const int32_t first = pairs[k / 2];
            const int32_t second = k / 2 + 1 < pairCount ? pairs[k / 2 + 1] : 0;
            for (int lane = 0; lane < 4; ++lane)
                axis.quads.push_back(first);
            for (int lane = 0; lane < 4; ++lane)
                axis.quads.push_back(second);
        }
    }
}

// Past the last tap a group of four reads up to three pixels of zero
// weight; rows of the vertical pass carry that many more.
constexpr int quadSlack = 3;

// One target row of the horizontal pass over 4-byte pixels; `in` starts at
// the source column `offset`. With AVX2 each 128-bit lane takes a pair of
// pixels, four taps to a step.
__attribute__((target("avx2"))) void horizontalRowAvx2(
    const uchar *in, int offset, const AxisFilter &axis, int width, uchar *out)
{
    // Within each lane: b0 g0 r0 a0 b1 g1 r1 a1 (16-bit) → b0 b1 g0 g1 r0 r1 a0 a1.
    const __m256i pairUp = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0,
        1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m128i half = _mm_set1_epi32(weightOne / 2);
    for (int x = 0; x < width; ++x) {
        const int groups = (axis.count[size_t(x)] + 3) / 4;
        const int32_t *w = axis.quads.data() + axis.quadOffset[size_t(x)];
        const uchar *p = in + (axis.first[size_t(x)] - offset) * 4;
        __m256i acc = _mm256_setzero_si256();
        for (int g = 0; g < groups; ++g, p += 16, w += 8) {
            const __m256i four = _mm256_shuffle_epi8(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))),
                pairUp);
            acc = _mm256_add_epi32(acc,
                _mm256_madd_epi16(four, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w))));
        }
        __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        sum = _mm_srai_epi32(_mm_add_epi32(sum, half), weightBits);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(sum, sum), sum);
        const uint32_t pixel = uint32_t(_mm_cvtsi128_si32(packed));
        std::memcpy(out + x * 4, &pixel, 4);
    }
}

void horizontalRowSse2(const uchar *in, int offset, const AxisFilter &axis, int width, uchar *out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(weightOne / 2);
    for (int x = 0; x < width; ++x) {
        const int count = axis.count[size_t(x)];
        const int32_t *pairs = axis.pairs.data() + axis.pairOffset[size_t(x)];
        const uchar *p = in + (axis.first[size_t(x)] - offset) * 4;
        __m128i acc = zero;
        int k = 0;
        for (; k + 2 <= count; k += 2, p += 8) {
            const __m128i two
                = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), zero);
            // b0 g0 r0 a0 b1 g1 r1 a1 → b0 b1 g0 g1 r0 r1 a0 a1
            const __m128i paired = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(paired, _mm_set1_epi32(pairs[k / 2])));
        }
        if (k < count) {
            uint32_t last;
            std::memcpy(&last, p, 4);
            const __m128i one = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(last)), zero);
            const __m128i paired = _mm_unpacklo_epi16(one, zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(paired, _mm_set1_epi32(pairs[k / 2])));
        }
        acc = _mm_srai_epi32(_mm_add_epi32(acc, half), weightBits);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(acc, zero), zero);
        const uint32_t pixel = uint32_t(_mm_cvtsi128_si32(packed));
        std::memcpy(out + x * 4, &pixel, 4);
    }
}

double meanTaps(const AxisFilter &axis)
{
    return axis.count.empty() ? 0.0 : double(axis.pairs.size() * 2) / axis.count.size();
}

// The two passes of a separable filter: `rows` picks and weighs source
// rows, `columns` source columns, for a result of their target counts.
QImage filtered(const QImage &pixels, AxisFilter &columns, const AxisFilter &rows)
{
    const QSize target(int(columns.count.size()), int(rows.count.size()));
    const QImage::Format format = pixels.format();
    QImage out(target, format);
    if (out.isNull())
        return QImage();
    const bool avx2 = hasAvx2();
    if (avx2)
        addQuads(columns);

    // Vertical pass first, over only the columns the horizontal pass reads:
    // it runs on whole rows of bytes, the cheapest way to sum many taps. It
    // goes in bands of target rows small enough that the band's vertical
    // result stays in the cache for the horizontal pass.
    const int spanLeft = columns.lowest;
    const int spanWidth = columns.highest - columns.lowest;
    const qsizetype middleStride = qsizetype(spanWidth + quadSlack) * 4;
    constexpr qsizetype bandBytes = 96 * 1024;
    const int bandRows = int(std::clamp<qsizetype>(bandBytes / middleStride, 4, 64));
    const int bands = (target.height() + bandRows - 1) / bandRows;
    const uchar *bits = pixels.constBits();
    const qsizetype stride = pixels.bytesPerLine();
    const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;
    uchar *outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    constexpr double cachedBytes = 256 * 1024;
    const int blockBytes = std::max(512,
        int(std::min<double>(spanWidth * 4.0, cachedBytes / std::max(1.0, meanTaps(rows) + 2))) / 64
            * 64);
    const double work
        = (meanTaps(rows) * spanWidth + meanTaps(columns) * target.width()) * 4.0 * target.height();
    forRows(bands, work, [&](int begin, int end) {
        std::unique_ptr<uchar[]> middle(new uchar[size_t(middleStride) * size_t(bandRows)]);
        for (int r = 0; r < bandRows; ++r)
            std::memset(middle.get() + r * middleStride + spanWidth * 4, 0, quadSlack * 4);
        for (int band = begin; band < end; ++band) {
            const int y0 = band * bandRows;
            const int y1 = std::min(target.height(), y0 + bandRows);
            // Along whole rows where the rows one target row reads fit the
            // cache, which the processor streams best; otherwise down a
            // column of blocks at a time, so the rows that neighbouring
            // target rows share are still read from the cache.
            for (int x = 0; x < spanWidth * 4; x += blockBytes) {
                const int xEnd = std::min(spanWidth * 4, x + blockBytes);
                for (int y = y0; y < y1; ++y)
                    verticalRow(bits, stride, rows, y, spanLeft * 4, x, xEnd,
                        middle.get() + (y - y0) * middleStride);
            }
            for (int y = y0; y < y1; ++y) {
                uchar *line = outBits + y * outStride;
                const uchar *in = middle.get() + (y - y0) * middleStride;
                if (avx2)
                    horizontalRowAvx2(in, spanLeft, columns, target.width(), line);
                else
                    horizontalRowSse2(in, spanLeft, columns, target.width(), line);
                if (!premultiplied)
                    continue;
                // The filter's negative lobes may lift a colour above its
                // alpha; premultiplied pixels must not have that.
                auto *px = reinterpret_cast<QRgb *>(line);
                for (int x = 0; x < target.width(); ++x) {
                    const QRgb p = px[x];
                    const uint a = qAlpha(p);
                    px[x] = qRgba(std::min<uint>(uint(qRed(p)), a),
                        std::min<uint>(uint(qGreen(p)), a), std::min<uint>(uint(qBlue(p)), a),
                        int(a));
                }
            }
        }
    });
    return out;
}

// The reduction by `factor` both ways of the reduced pixels `part` (in
// reduced pixels): the picture's own grid of factor × factor blocks,
// whatever the part, so that neighbouring parts agree.
QImage reducedPart(const QImage &pixels, int factor, const QRect &part)
{
    AxisFilter columns = makeReducingFilter(pixels.width(), factor, part.x(), part.width());
    AxisFilter rows = makeReducingFilter(pixels.height(), factor, part.y(), part.height());
    addBytePairs(rows);
    return filtered(pixels, columns, rows);
}

QImage resampledPixels(const QImage &pixels, const QRectF &sourceRect, QSize target)
{
    const double sx = sourceRect.width() / target.width();
    const double sy = sourceRect.height() / target.height();
    // A large reduction first reduces by two or four with a cheap binomial
    // kernel, leaving the windowed sinc a scale of 2.5 to 5: the source is
    // read by a short kernel instead of six lobes' worth of taps. Below 2.5
    // left the binomial kernel would let a trace of the finest detail fold
    // back (a zone plate shrunk by four shows faint rings), so smaller
    // reductions are filtered by the sinc alone.
    const double least = std::min(sx, sy);
    const int factor = least >= 10 ? 4 : least >= 5 ? 2 : 1;
    if (factor > 1) {
        // The reduced pixels the sinc reads for this part, and a few more.
        const double reachX = lanczosLobes * sx / factor + 2;
        const double reachY = lanczosLobes * sy / factor + 2;
        const int reducedWidth = (pixels.width() + factor - 1) / factor;
        const int reducedHeight = (pixels.height() + factor - 1) / factor;
        const int x0
            = std::clamp(int(std::floor(sourceRect.left() / factor - reachX)), 0, reducedWidth - 1);
        const int y0
            = std::clamp(int(std::floor(sourceRect.top() / factor - reachY)), 0, reducedHeight - 1);
        const int x1 = std::clamp(
            int(std::ceil(sourceRect.right() / factor + reachX)), x0 + 1, reducedWidth);
        const int y1 = std::clamp(
            int(std::ceil(sourceRect.bottom() / factor + reachY)), y0 + 1, reducedHeight);
        const QImage reduced = reducedPart(pixels, factor, QRect(x0, y0, x1 - x0, y1 - y0));
        if (reduced.isNull())
            return QImage();
        const QRectF inReduced(sourceRect.x() / factor - x0, sourceRect.y() / factor - y0,
            sourceRect.width() / factor, sourceRect.height() / factor);
        return resampledPixels(reduced, inReduced, target);
    }
    AxisFilter columns
        = makeAxisFilter(pixels.width(), sourceRect.x(), sourceRect.width(), target.width());
    const AxisFilter rows
        = makeAxisFilter(pixels.height(), sourceRect.y(), sourceRect.height(), target.height());
    return filtered(pixels, columns, rows);
}

} // namespace

QImage resampled(const QImage &source, QSize target)
{
    return resampled(source, QRectF(QPointF(0, 0), QSizeF(source.size())), target);
}

QImage resampled(const QImage &source, const QRectF &sourceRect, QSize target)
{
    if (source.isNull() || target.isEmpty() || sourceRect.width() <= 0 || sourceRect.height() <= 0)
        return QImage();
    const QImage::Format format
        = source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage pixels = source.format() == format ? source : source.convertToFormat(format);
    if (pixels.isNull())
        return QImage();
    return resampledPixels(pixels, sourceRect, target);
}

namespace {

// The scales left to the filter from the quarter copy at which it shows no
// false rings (a zone plate through it deviates from grey beyond the limit
// as little as shrunk directly): a zoom to a fifth or a tenth, a shrink by
// eight and more. Between 1.3 and 1.9 a trace of the copy's finest detail
// folds back, so those parts come from the picture itself.
bool quarterServes(double left)
{
    return left >= 1.0 && (left <= 1.3 || left >= 1.9);
}

} // namespace

QImage PartResampler::resampled(const QImage &source, const QRectF &sourceRect, QSize target)
{
    if (source.isNull() || target.isEmpty() || sourceRect.width() <= 0 || sourceRect.height() <= 0)
        return QImage();
    if (source.cacheKey() != key_) {
        forget();
        key_ = source.cacheKey();
    }
    const QSize quarterSize((source.width() + 3) / 4, (source.height() + 3) / 4);
    const double fx = double(quarterSize.width()) / source.width();
    const double fy = double(quarterSize.height()) / source.height();
    const double sx = sourceRect.width() / target.width();
    const double sy = sourceRect.height() / target.height();
    if (sx < 4 || sy < 4 || !quarterServes(sx * fx) || !quarterServes(sy * fy))
        return pictures::resampled(source, sourceRect, target);
    if (quarter_.isNull() && ++largeReductions_ >= 2)
        quarter_ = pictures::resampled(source, quarterSize);
    if (quarter_.isNull())
        return pictures::resampled(source, sourceRect, target);
    return pictures::resampled(quarter_,
        QRectF(sourceRect.x() * fx, sourceRect.y() * fy, sourceRect.width() * fx,
            sourceRect.height() * fy),
        target);
}

void PartResampler::forget()
{
    quarter_ = QImage();
    key_ = 0;
    largeReductions_ = 0;
}

} // namespace pictures
