// A metafile stretched in the picture box (a zoom, a shrink to the window)
// is drawn again at the size it is shown, the part in the window only, off
// the paint: it is as sharp as the file drawn at that size, where stretching
// its pixels would blur it; at 100 % its own pixels are shown, as always.

#include "named_case.h"
#include "presenter_fixture.h"

#include "imaging/picture_resize.h"
#include "pictures/picture_decoder.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace {

using test_support::PrintTo;

forms::PicturePtr metafilePicture(const char *name)
{
    QFile file(QStringLiteral(LUMARVO_FIXTURES_DIR "/metafile/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return pictures::decodePicture(file.readAll(), QLatin1String(name));
}

double meanDifference(const QImage &a, const QImage &b)
{
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return total / (3.0 * a.width() * a.height());
}

struct StretchCase {
    const char *name;
    const char *file;
    double scaleX;
    double scaleY;
};

class StretchedMetafile : public PresenterTest,
                          public ::testing::WithParamInterface<StretchCase> { };

TEST_P(StretchedMetafile, IsAsSharpAsTheFileDrawnAtTheShownSize)
{
    const StretchCase &c = GetParam();
    form->X13.setVisible(false);
    const forms::PicturePtr picture = metafilePicture(c.file);
    ASSERT_TRUE(picture && picture->drawing());
    const QSize natural = picture->naturalSize();
    const QSize shown(
        int(std::floor(natural.width() * c.scaleX)), int(std::floor(natural.height() * c.scaleY)));
    form->Image1.setPicture(picture);
    form->Image1.setStretch(true);
    form->Image1.move(0, 0, float(shown.width() * 15), float(shown.height() * 15));
    view().repaint();

    // The part in the window comes from a worker; the paint meanwhile shows
    // the picture's pixels stretched.
    auto &box = static_cast<qtui::PictureWidget &>(widget(form->Image1));
    const QRect window(QPoint(0, 0), area().size());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return box.drawnPart().size == shown
                && box.drawnPart().part.contains(window & QRect(QPoint(0, 0), shown));
        },
        20000));
    EXPECT_LE(box.drawnPart().pixels.width(), window.width()) << "the window's part only";
    EXPECT_LE(box.drawnPart().pixels.height(), window.height());

    // (Right of the arrow the window shows at its top-left.)
    const QRect seen = QRect(100, 0, 400, 260) & QRect(QPoint(0, 0), shown);
    const QImage onScreen = area().grab(seen).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), seen.size());
    const QImage drawnLarge = picture->drawing()->drawn(shown, seen);
    // The pixels stretched as a picture's are (nearest from twice the
    // size up, smooth below): the check tells them apart from the drawing.
    const QImage pixelsStretched = (c.scaleX >= 2 ? picture->image().scaled(shown)
                                                  : pictures::resampled(picture->image(), shown))
                                       .copy(seen)
                                       .convertToFormat(QImage::Format_RGB32);

    const double drawnAgain = meanDifference(onScreen, drawnLarge);
    EXPECT_LT(drawnAgain, 0.25) << "the file drawn at the shown size";
    EXPECT_GT(meanDifference(pixelsStretched, drawnLarge), 4 * drawnAgain + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Zooms, StretchedMetafile,
    ::testing::Values(StretchCase { "Text400", "text-lo.emf", 4, 4 },
        StretchCase { "Shapes400", "shapes-ink.wmf", 4, 4 },
        StretchCase { "EmfPlus250", "emfplus/objects.emf", 2.5, 2.5 },
        // A shrink to the window: narrower than the height's share.
        StretchCase { "Shrunk", "text-lo.emf", 0.6, 0.7 }),
    [](const auto &info) { return std::string(info.param.name); });

// At its natural size (100 %, stretched or not) the metafile's own pixels
// are shown, exactly, and nothing is drawn again.
TEST_F(PresenterTest, AMetafileAtItsNaturalSizeShowsItsOwnPixels)
{
    form->X13.setVisible(false);
    const forms::PicturePtr picture = metafilePicture("text-lo.emf");
    ASSERT_TRUE(picture);
    const QSize natural = picture->naturalSize();
    form->Image1.setPicture(picture);
    for (bool stretch : { false, true }) {
        form->Image1.setStretch(stretch);
        form->Image1.move(0, 0, float(natural.width() * 15), float(natural.height() * 15));
        view().repaint();
        auto &box = static_cast<qtui::PictureWidget &>(widget(form->Image1));
        EXPECT_FALSE(box.drawingPart());
        EXPECT_FALSE(box.drawnPart().picture);
        const QRect seen = QRect(100, 0, 300, 200) & QRect(QPoint(0, 0), natural);
        EXPECT_EQ(area().grab(seen).toImage().convertToFormat(QImage::Format_RGB32),
            picture->image().copy(seen));
    }
}

// A page too large to hold whole (12047 x 15591 pixels) at its natural size:
// the window's part of it is drawn, and a pan to its far corner draws the
// part there, never more than the window holds.
TEST_F(PresenterTest, ALargePageIsDrawnWhereTheWindowShowsIt)
{
    form->X13.setVisible(false);
    const forms::PicturePtr picture = metafilePicture("large/page.emf");
    ASSERT_TRUE(picture);
    const QSize natural = picture->naturalSize();
    ASSERT_EQ(natural, QSize(12047, 15591));
    form->Image1.setPicture(picture);
    form->Image1.move(0, 0, float(natural.width() * 15), float(natural.height() * 15));
    view().repaint();
    auto &box = static_cast<qtui::PictureWidget &>(widget(form->Image1));
    const QRect window(QPoint(0, 0), area().size());
    const auto drawnOver = [&](const QRect &part) {
        return QTest::qWaitFor(
            [&] { return box.drawnPart().size == natural && box.drawnPart().part.contains(part); },
            20000);
    };
    ASSERT_TRUE(drawnOver(window));
    EXPECT_LE(box.drawnPart().pixels.width(), window.width());
    EXPECT_LE(box.drawnPart().pixels.height(), window.height());
    // The red mark at the page's top-left corner, 60 to 360 pixels in.
    EXPECT_EQ(
        QColor(area().grab(QRect(200, 150, 1, 1)).toImage().pixel(0, 0)), QColor(0xD7, 0x26, 0x3D));

    // Panned to the bottom-right corner: its dark mark, 60 to 360 pixels in
    // from the right and 60 to 260 from the bottom.
    form->Image1.move(float((window.width() - natural.width()) * 15),
        float((window.height() - natural.height()) * 15), float(natural.width() * 15),
        float(natural.height() * 15));
    view().repaint();
    const QPoint corner = window.bottomRight() + QPoint(1, 1);
    ASSERT_TRUE(drawnOver(QRect(natural.width() - window.width(),
        natural.height() - window.height(), window.width(), window.height())));
    EXPECT_LE(box.drawnPart().pixels.width(), window.width());
    EXPECT_LE(box.drawnPart().pixels.height(), window.height());
    EXPECT_EQ(
        QColor(area().grab(QRect(corner - QPoint(210, 150), QSize(1, 1))).toImage().pixel(0, 0)),
        QColor(0x2E, 0x29, 0x4E));
}

} // namespace
