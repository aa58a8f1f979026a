/*
 * Writes a picture whose pixels are coloured by coordinateColour and checks a screenshot against
 * that same function, so the check needs neither the file nor the picture. Both count from 0, 0 at
 * the top left: of the picture in one, of the area in the other.
 */
#include "coordinate_picture.h"

#include <QDir>
#include <QTemporaryDir>

namespace e2e {

QString writeCoordinatePicture(const QTemporaryDir &folder, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, coordinateColour(x, y));
    const QString file = QDir(folder.path()).filePath(QStringLiteral("coordinates.bmp"));
    return picture.save(file, "BMP") ? file : QString();
}

QStringList edgeMismatches(const QImage &shot, QRect area)
{
    QStringList wrong;
    int count = 0;
    const auto check = [&](int x, int y) {
        const QRgb seen = shot.pixel(area.topLeft() + QPoint(x, y));
        // The alpha byte is masked off, so the screenshot's format does not matter here.
        if ((seen & 0xffffff) == (coordinateColour(x, y) & 0xffffff))
            return;
        // Counting goes on past the four places named: ten failed checks give four lines and "and
        // 6 more". A corner pixel is checked twice, so it can count twice.
        if (++count <= 4)
            wrong << QStringLiteral("pixel %1, %2 of the area is (%3, %4, %5)")
                         .arg(x)
                         .arg(y)
                         .arg(qRed(seen))
                         .arg(qGreen(seen))
                         .arg(qBlue(seen));
    };
    if (!QRect(QPoint(), shot.size()).contains(area))
        return { QStringLiteral("the area lies off the screenshot") };
    for (int band = 0; band < 2; ++band) {
        for (int x = 0; x < area.width(); ++x) {
            check(x, band);
            check(x, area.height() - 1 - band);
        }
        for (int y = 0; y < area.height(); ++y) {
            check(band, y);
            check(area.width() - 1 - band, y);
        }
    }
    if (count > 4)
        wrong << QStringLiteral("and %1 more").arg(count - 4);
    return wrong;
}

} // namespace e2e
