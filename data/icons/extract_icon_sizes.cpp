// Writes the window icon's pictures of the given pixel sizes as PNG files, for the
// desktop's icon theme: extract_icon_sizes <window.ico> <output folder> <size>...
// gives <output folder>/lumarvo-<size>.png for every size.
//
// The icon holds a 16-colour and a 256-colour picture of some sizes; the one with
// the most colours is the one a desktop should show.

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QString>

#include <cstdio>
#include <map>

namespace {

int colourCount(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            colours.insert(row[x]);
    }
    return int(colours.size());
}

// The richest square picture of each size in the icon file, by side length.
std::map<int, QImage> richestPictureBySize(const QString &iconPath, QString &error)
{
    QImageReader reader(iconPath, "ico");
    std::map<int, QImage> best;
    std::map<int, int> bestColours;
    const int count = reader.imageCount();
    if (count <= 0) {
        error = reader.errorString();
        return best;
    }
    for (int index = 0; index < count; ++index) {
        if (!reader.jumpToImage(index))
            break;
        const QImage picture = reader.read();
        if (picture.isNull() || picture.width() != picture.height())
            continue;
        const int colours = colourCount(picture);
        const int side = picture.width();
        if (!best.contains(side) || colours > bestColours[side]) {
            best[side] = picture;
            bestColours[side] = colours;
        }
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <icon.ico> <output folder> <size>...\n", argv[0]);
        return 2;
    }
    const QString iconPath = QString::fromLocal8Bit(argv[1]);
    const QString outputFolder = QString::fromLocal8Bit(argv[2]);

    QString error;
    const std::map<int, QImage> pictures = richestPictureBySize(iconPath, error);
    if (pictures.empty()) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], argv[1], qPrintable(error));
        return 1;
    }
    for (int arg = 3; arg < argc; ++arg) {
        bool isNumber = false;
        const int side = QString::fromLatin1(argv[arg]).toInt(&isNumber);
        const auto found = pictures.find(side);
        if (!isNumber || found == pictures.end()) {
            std::fprintf(
                stderr, "%s: %s has no %s x %s picture\n", argv[0], argv[1], argv[arg], argv[arg]);
            return 1;
        }
        const QString pngPath = QStringLiteral("%1/lumarvo-%2.png").arg(outputFolder).arg(side);
        if (!found->second.convertToFormat(QImage::Format_ARGB32).save(pngPath, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(pngPath));
            return 1;
        }
    }
    return 0;
}
