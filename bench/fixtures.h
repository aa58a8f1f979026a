#pragma once

#include <QString>

// The benchmark's own fixtures, photo-like pictures in magenta-ish colours,
// made in a temporary folder at start: nothing large is committed.
struct BenchFixtures {
    QString root;
    QString bigJpeg; // 6000 × 4000, quality 90, photo-like
    QString bigProgressiveJpeg; // the same picture as a progressive JPEG
    QString bigProgressive444Jpeg; // 6000 × 6000, progressive, no chroma subsampling
    QString smallJpeg; // 640 × 480 (0.3 megapixels)
    QString smallBmp; // the same picture as a 24-bit BMP
    QString smallEmf; // 640 × 480 at its natural size: columns of gradients
    QString stepFolder; // JPEGs of mixed sizes, 2 to 6 megapixels
    QString bigStepFolder; // three copies of bigJpeg
    QString listFolder; // 20,000 files with the listed extensions
    int bigWidth = 0, bigHeight = 0;
    int stepCount = 0;
    int listCount = 0;
};

// tiny: sizes for a quick check in CI that everything still runs.
BenchFixtures makeBenchFixtures(const QString &root, bool tiny);
