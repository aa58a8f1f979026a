// write_crafted_seeds <folder>: writes the crafted files that make good fuzz
// seeds (progressive, arithmetic-coded and CMYK JPEGs, JPEGs with stray bytes
// between their segments, RLE bitmaps, GIFs with large screens, icons holding
// PNG images, and the bombs the loader refuses) as seed-crafted-<name> files
// into <folder>. fuzz/seed-corpus.sh keeps them.

#include "crafted_files.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <utility>

// Builds each seed in memory first, then writes them one by one into the folder given as the only
// argument. The exit status tells a calling script what happened: 2 for a wrong call, 1 at the
// first seed that cannot be written, 0 when the loop has gone through the whole table. Seeds
// written before a failure stay in the folder.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_crafted_seeds <folder>\n");
        return 2;
    }
    // Created after the argument check, so a wrong call gets its usage line without a platform
    // plugin being loaded. No plugin is chosen here: without a display, QT_QPA_PLATFORM has to
    // name one, such as offscreen.
    QGuiApplication app(argc, argv);
    using namespace crafted;
    // The names must differ, since a repeated one would overwrite the earlier seed. The stream of
    // rle8-end-only.bmp is given its length, 2, because it starts with a zero byte, where a plain
    // C string would end.
    const std::pair<const char *, Bytes> seeds[] = {
        { "progressive.jpg", qtJpeg(gradient(48, 32), true) },
        { "arithmetic.jpg", libjpegJpeg(48, 32, true, Scans::One) },
        { "arithmetic-progressive.jpg", libjpegJpeg(40, 24, true, Scans::Progressive) },
        { "progressive-444.jpg", libjpegJpeg(40, 24, false, Scans::Progressive, Chroma::Full) },
        { "progressive-422.jpg", libjpegJpeg(40, 24, false, Scans::Progressive, Chroma::Half) },
        { "progressive-grey.jpg", libjpegJpeg(40, 24, false, Scans::Progressive, Chroma::Grey) },
        { "one-scan-a-component.jpg", libjpegJpeg(40, 24, false, Scans::OneAComponent) },
        { "progressive-turned-6.jpg",
            withOrientation(libjpegJpeg(40, 24, false, Scans::Progressive), 6) },
        { "progressive-many-scans.jpg", withManyScans(qtJpeg(gradient(16, 16), true), 150) },
        { "no-scan-data.jpg",
            withoutScanData(withFrameSize(qtJpeg(gradient(16, 16), false), 10000, 10000)) },
        { "no-scan-data-turned.jpg",
            withOrientation(
                withoutScanData(withFrameSize(qtJpeg(gradient(16, 16), false), 10000, 10000)), 6) },
        { "turned-6.jpg", withOrientation(qtJpeg(gradient(24, 16), false), 6) },
        { "many-empty-comments.jpg",
            withEmptySegments(qtJpeg(gradient(16, 16), false), 0xFE, 2000) },
        { "stray-bytes.jpg", withStrayBytes(qtJpeg(gradient(24, 16), false), Bytes(300, 'p')) },
        { "stray-bytes-progressive.jpg",
            withStrayBytes(qtJpeg(gradient(24, 16), true), Bytes(300, 'p')) },
        { "cmyk.jpg", libjpegJpeg(40, 24, false, Scans::One, Chroma::Cmyk) },
        { "ycck-progressive.jpg", libjpegJpeg(40, 24, false, Scans::Progressive, Chroma::Ycck) },
        { "rle8.bmp", rleBmp(40, 30, fullRleStream(40, 30)) },
        { "rle8-end-only.bmp", rleBmp(10000, 10000, Bytes("\0\x01", 2)) },
        { "gif-big-screen.gif", gif(10000, 10000, 1, 1, Bytes(1, '\x03') + onePixelLzw()) },
        { "gif-giant-image.gif",
            gif(10000, 10000, 10000, 10000, Bytes(1, '\x03') + onePixelLzw()) },
        { "ico-png.ico", icoWithPng(png(gradient(32, 32))) },
        { "ico-one-bit-png.ico", icoWithPng(png(monoPicture(1000, 1000))) },
    };
    for (const auto &[name, bytes] : seeds) {
        // With the folder "out", rle8.bmp becomes out/seed-crafted-rle8.bmp. The folder must exist
        // already, as QFile creates the file but no directories.
        QFile file(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/seed-crafted-")
            + QLatin1String(name));
        // WriteOnly empties an existing file, so a second run replaces the seeds.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
