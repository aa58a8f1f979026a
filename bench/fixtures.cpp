#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <turbojpeg.h>

namespace {

// A photo-like picture: a sky gradient, hills, a sun and fine noise, so that
// the JPEG has the entropy of a real photograph rather than flat colour.
QImage photoLike(int width, int height, unsigned seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(40, 90, 180));
    sky.setColorAt(0.6, QColor(250, 200, 150));
    sky.setColorAt(1, QColor(60, 120, 40));
    p.fillRect(image.rect(), sky);
    std::mt19937 random(seed);
    for (int i = 0; i < 12; ++i) {
        QRadialGradient hill(random() % width, height * 0.8, width * 0.3);
        hill.setColorAt(0, QColor(30 + random() % 60, 90 + random() % 80, 30, 200));
        hill.setColorAt(1, QColor(0, 0, 0, 0));
        p.setBrush(hill);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(random() % width, height * (0.6 + (random() % 40) / 100.0)),
            width * 0.3, height * 0.25);
    }
    p.end();
    // Every pixel stays magenta-ish (red and blue high, green low), a colour
    // none of the windows' backgrounds has, so that the start figure can
    // tell from the screen when the picture has been painted.
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random() % 41) - 20;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(150 + qRed(c) * 100 / 255 + n / 2, 0, 255),
                std::clamp(qGreen(c) * 90 / 255 + n, 0, 255),
                std::clamp(150 + qBlue(c) * 100 / 255 + n / 2, 0, 255));
        }
    }
    return image;
}

void writeJpeg(const QImage &image, const QString &path, bool progressive = false)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
}

// A progressive JPEG at full chroma resolution (4:4:4), which Qt's writer
// does not make.
void writeProgressive444Jpeg(const QImage &image, const QString &path)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    tjhandle handle = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int done = tjCompress2(handle, pixels.constBits(), pixels.width(),
        int(pixels.bytesPerLine()), pixels.height(), TJPF_BGRX, &out, &size, TJSAMP_444, 90,
        TJFLAG_PROGRESSIVE | TJFLAG_ACCURATEDCT);
    QFile file(path);
    if (done == 0 && file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(out), qint64(size));
    tjFree(out);
    tjDestroy(handle);
}

void put32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

// An EMF of width × height pixels at 96 dpi, filled with columns 16 pixels
// wide, each a gradient from dark to light magenta: the picture the start
// figure looks for, and a drawing the viewer's own player makes.
QByteArray gradientColumnsEmf(int width, int height)
{
    const int columns = (width + 15) / 16;
    QByteArray fill;
    put32(fill, 118); // EMR_GRADIENTFILL
    put32(fill, quint32(36 + 16 * 2 * columns + 8 * columns));
    for (int v : { 0, 0, width - 1, height - 1 })
        put32(fill, quint32(v));
    put32(fill, quint32(2 * columns)); // vertices
    put32(fill, quint32(columns)); // rectangles
    put32(fill, 0); // GRADIENT_FILL_RECT_H
    for (int c = 0; c < columns; ++c) {
        for (int side = 0; side < 2; ++side) {
            put32(fill, quint32(std::min(width, 16 * c + 16 * side)));
            put32(fill, quint32(side ? height : 0));
            put16(fill, quint16((side ? 250 : 150) << 8)); // red
            put16(fill, quint16(30 << 8)); // green
            put16(fill, quint16(200 << 8)); // blue
            put16(fill, 0); // alpha
        }
    }
    for (int c = 0; c < columns; ++c) {
        put32(fill, quint32(2 * c));
        put32(fill, quint32(2 * c + 1));
    }
    QByteArray eof;
    put32(eof, 14); // EMR_EOF
    put32(eof, 20);
    put32(eof, 0);
    put32(eof, 16);
    put32(eof, 20);

    // The reference device is 1024 × 768 pixels at 96 dpi, so that a
    // logical unit is a pixel of the picture.
    constexpr int headerSize = 108;
    QByteArray header;
    put32(header, 1); // EMR_HEADER
    put32(header, headerSize);
    for (int v : { 0, 0, width - 1, height - 1 }) // bounds, pixels
        put32(header, quint32(v));
    for (int v : { 0, 0, width * 2540 / 96, height * 2540 / 96 }) // frame, 0.01 mm
        put32(header, quint32(v));
    put32(header, 0x464D4520); // " EMF"
    put32(header, 0x10000);
    put32(header, quint32(headerSize + fill.size() + eof.size()));
    put32(header, 3); // records
    put16(header, 1); // handles
    put16(header, 0);
    put32(header, 0); // no description
    put32(header, 0);
    put32(header, 0); // no palette
    put32(header, 1024); // reference device, pixels
    put32(header, 768);
    put32(header, 271); // and millimetres
    put32(header, 203);
    put32(header, 0); // no pixel format
    put32(header, 0);
    put32(header, 0); // no OpenGL
    put32(header, 270933); // micrometres
    put32(header, 203200);
    return header + fill + eof;
}

} // namespace

BenchFixtures makeBenchFixtures(const QString &root, bool tiny)
{
    BenchFixtures f;
    f.root = root;
    QDir dir(root);
    f.bigWidth = tiny ? 600 : 6000;
    f.bigHeight = tiny ? 400 : 4000;
    f.bigJpeg = dir.filePath(QStringLiteral("big.jpg"));
    const QImage big = photoLike(f.bigWidth, f.bigHeight, 1);
    writeJpeg(big, f.bigJpeg);
    dir.mkdir(QStringLiteral("progressive"));
    f.bigProgressiveJpeg = dir.filePath(QStringLiteral("progressive/big.jpg"));
    writeJpeg(big, f.bigProgressiveJpeg, true);
    f.bigProgressive444Jpeg = dir.filePath(QStringLiteral("progressive/big-444.jpg"));
    // 36 MP: at 4:4:4 its coefficients are larger than the picture by more
    // than the decoder lets them be unpacked.
    writeProgressive444Jpeg(photoLike(f.bigWidth, f.bigWidth, 5), f.bigProgressive444Jpeg);
    f.smallJpeg = dir.filePath(QStringLiteral("small.jpg"));
    const QImage small = photoLike(640, 480, 2);
    writeJpeg(small, f.smallJpeg);
    f.smallBmp = dir.filePath(QStringLiteral("small.bmp"));
    small.convertToFormat(QImage::Format_RGB888).save(f.smallBmp, "BMP");
    f.smallEmf = dir.filePath(QStringLiteral("small.emf"));
    QFile emf(f.smallEmf);
    if (emf.open(QIODevice::WriteOnly))
        emf.write(gradientColumnsEmf(640, 480));
    emf.close();

    // Pictures of ten sizes from 2 to 6 megapixels (3:2), in an order where
    // a step goes up or down by up to three times, as in a folder from
    // several cameras; the ten are written three times over.
    dir.mkdir(QStringLiteral("step"));
    f.stepFolder = dir.filePath(QStringLiteral("step"));
    const double megapixels[] = { 2.0, 5.5, 3.0, 6.0, 2.4, 4.2, 3.6, 5.0, 2.8, 4.8 };
    const int sizes = tiny ? 3 : 10;
    f.stepCount = tiny ? 5 : 3 * sizes;
    std::vector<QImage> mixed;
    for (int i = 0; i < sizes; ++i) {
        const double pixels = megapixels[i] * 1e6 / (tiny ? 25 : 1);
        const int width = int(std::sqrt(pixels * 1.5));
        mixed.push_back(photoLike(width, int(pixels / width), unsigned(10 + i)));
    }
    for (int i = 0; i < f.stepCount; ++i)
        writeJpeg(mixed[size_t(i % sizes)],
            QDir(f.stepFolder).filePath(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));

    // Three 24-megapixel pictures to step through for the peak memory.
    dir.mkdir(QStringLiteral("step24"));
    f.bigStepFolder = dir.filePath(QStringLiteral("step24"));
    for (int i = 0; i < 3; ++i)
        QFile::copy(f.bigJpeg, QDir(f.bigStepFolder).filePath(QStringLiteral("b%1.jpg").arg(i)));

    dir.mkdir(QStringLiteral("list"));
    f.listFolder = dir.filePath(QStringLiteral("list"));
    f.listCount = tiny ? 200 : 20000;
    static const char *const extensions[]
        = { "ico", "cur", "gif", "jpg", "bmp", "dib", "wmf", "emf", "jpeg" };
    std::mt19937 random(4);
    for (int i = 0; i < f.listCount; ++i) {
        const QString name = QStringLiteral("File %1 %2.%3")
                                 .arg(random() % 100000)
                                 .arg(i)
                                 .arg(QString::fromLatin1(extensions[i % 9]));
        QFile(QDir(f.listFolder).filePath(name)).open(QIODevice::WriteOnly);
    }
    return f;
}
