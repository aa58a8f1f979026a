#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRadialGradient>

#include <random>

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
    writeJpeg(photoLike(640, 480, 2), f.smallJpeg);

    dir.mkdir(QStringLiteral("step"));
    f.stepFolder = dir.filePath(QStringLiteral("step"));
    f.stepCount = tiny ? 5 : 100;
    const QImage two = photoLike(tiny ? 320 : 1732, tiny ? 240 : 1155, 3); // two megapixels
    for (int i = 0; i < f.stepCount; ++i)
        writeJpeg(two,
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
