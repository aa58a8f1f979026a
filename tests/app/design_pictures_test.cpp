// The windows' own pictures on screens of every scale: the design set on a
// 1x screen, the set drawn at twice the size (at pixel ratio 2) on a screen
// scaled more than 1x, so a picture box takes the same design size either way.

#include "app/design_pictures.h"
#include "forms/elements.h"
#include "forms/window.h"

#include <gtest/gtest.h>

namespace {

struct DesignCase {
    const char *name;
    double screen;
    QSize pixels;
    double pixelRatio;
};

void PrintTo(const DesignCase &c, std::ostream *os)
{
    *os << c.name << " at " << c.screen;
}

class DesignPicture : public ::testing::TestWithParam<DesignCase> { };

TEST_P(DesignPicture, TakesItsDesignSizeOnEveryScreen)
{
    const DesignCase &c = GetParam();
    const forms::PicturePtr picture = designPicture(c.name, c.screen);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->naturalSize(), c.pixels);
    EXPECT_EQ(picture->pixelRatio(), c.pixelRatio);
    // The size is read from the header; the pixels decoded have it too.
    EXPECT_EQ(picture->image().size(), c.pixels);

    // A box that does not stretch takes the design size in twips.
    const forms::Runtime runtime;
    forms::Window window(runtime, QStringLiteral("Test"));
    forms::PictureBox box(window, QStringLiteral("box"));
    box.setPicture(picture);
    EXPECT_FLOAT_EQ(box.Width(), float(c.pixels.width() * 15 / c.pixelRatio));
    EXPECT_FLOAT_EQ(box.Height(), float(c.pixels.height() * 15 / c.pixelRatio));
}

INSTANTIATE_TEST_SUITE_P(Screens, DesignPicture,
    ::testing::Values(DesignCase { "spravka.gif", 1.0, { 20, 20 }, 1.0 },
        DesignCase { "spravka.gif", 2.0, { 40, 40 }, 2.0 },
        DesignCase { "spravka.gif", 1.5, { 40, 40 }, 2.0 },
        DesignCase { "x13.gif", 1.0, { 291, 95 }, 1.0 },
        DesignCase { "x13.gif", 1.25, { 582, 190 }, 2.0 },
        DesignCase { "polosa.jpg", 2.0, { 2, 52 }, 2.0 },
        DesignCase { "window.ico", 1.0, { 16, 16 }, 1.0 },
        DesignCase { "window.ico", 2.0, { 32, 32 }, 2.0 }, // its own 32-pixel image
        DesignCase { "command6.ico", 2.0, { 32, 32 }, 1.0 })); // no doubled set: the design one

// A window moved to a screen of another scale finds the same picture in the
// other set; a picture from a file is none of the windows' own.
TEST(DesignPictureFor, FindsTheSamePictureInTheSetForTheOtherScreen)
{
    const forms::PicturePtr plain = designPicture("spravka.gif", 1.0);
    const forms::PicturePtr doubled = designPicture("spravka.gif", 2.0);
    EXPECT_EQ(designPictureFor(plain, 2.0), doubled);
    EXPECT_EQ(designPictureFor(doubled, 1.0), plain);
    EXPECT_EQ(designPictureFor(plain, 1.0), plain);
    EXPECT_EQ(
        designPictureFor(designPicture("window.ico", 2.0), 1.0), designPicture("window.ico", 1.0));

    const auto fromFile
        = std::make_shared<const forms::Picture>(QImage(20, 20, QImage::Format_RGB32));
    EXPECT_EQ(designPictureFor(fromFile, 2.0), nullptr);
    EXPECT_EQ(designPictureFor(nullptr, 2.0), nullptr);
}

} // namespace
