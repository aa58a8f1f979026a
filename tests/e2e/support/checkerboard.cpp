/*
 * Writes the checkerboard to a file and compares a screenshot with it, both through checkerAt, so
 * the two cannot disagree on the pattern. The comparison returns readable mismatches; an empty
 * list means the picture matched.
 */
#include "checkerboard.h"

#include <QDir>
#include <QTemporaryDir>

namespace e2e {

namespace {

QString rgb(QRgb p)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

} // namespace

QStringList checkerboardMismatches(const QImage &shot, QPoint origin, double scale)
{
    QStringList wrong;
    // A picture shifted by one pixel gets nearly all of its 9471 pixels wrong, so just the first
    // six mismatches are kept.
    auto note = [&wrong](const QString &what) {
        if (wrong.size() < 6)
            wrong << what;
    };
    // The hint arrow lies over everything; its pixels are not the picture's.
    const QRect arrow(
        QPoint(int(40 * scale), int(74 * scale)), QPoint(int(93 * scale), int(102 * scale)));
    // At scale 1 the arrow masks columns 40 to 93 of rows 74 to 76; at scale 2 it starts at row
    // 148, below the picture, so nothing is skipped.
    for (int y = 0; y < checkerHeight; ++y) {
        for (int x = 0; x < checkerWidth; ++x) {
            const QRgb seen = shot.pixel(origin + QPoint(x, y));
            if (!arrow.contains(QPoint(x, y)) && seen != checkerAt(x, y))
                note(QStringLiteral("device pixel %1, %2 is %3").arg(x).arg(y).arg(rgb(seen)));
        }
    }
    // The screenshot must reach one pixel past the picture, to column 123 and row 77.
    for (int y = 0; y < checkerHeight; y += 7) {
        const QRgb after = shot.pixel(origin + QPoint(checkerWidth, y));
        if (after == checkerA || after == checkerB)
            note(QStringLiteral("column %1, row %2 is the picture's").arg(checkerWidth).arg(y));
    }
    for (int x = 0; x < checkerWidth; x += 7) {
        const QRgb after = shot.pixel(origin + QPoint(x, checkerHeight));
        if (after == checkerA || after == checkerB)
            note(QStringLiteral("row %1, column %2 is the picture's").arg(checkerHeight).arg(x));
    }
    return wrong;
}

QString writeCheckerboard(const QTemporaryDir &folder)
{
    QImage checker(checkerWidth, checkerHeight, QImage::Format_RGB32);
    for (int y = 0; y < checkerHeight; ++y)
        for (int x = 0; x < checkerWidth; ++x)
            checker.setPixel(x, y, checkerAt(x, y));
    const QString file = QDir(folder.path()).filePath(QStringLiteral("checker.bmp"));
    return checker.save(file, "BMP") ? file : QString();
}

} // namespace e2e
