// A picture loaded in fit mode is decoded only as finely as the window shows
// it. The keys and procedures that then show it larger than those pixels have
// the loader decode it in full, with the banner up as for any load; those
// that keep it within them decode nothing more.

#include "forms/virtual_keys.h"
#include "named_case.h"
#include "view_fixture.h"

#include <ostream>

namespace {

using test_support::PrintTo;
using viewtest::ViewTest;

struct FullDecodeCase {
    const char *name;
    int16_t key;
    bool decodesInFull;
};

class FullDecode : public ViewTest, public ::testing::WithParamInterface<FullDecodeCase> {
protected:
    // A 1200 x 800 picture loaded in fit mode into a window of 531 x 290
    // pixels inside its frame: decoded at 435 x 290.
    void SetUp() override
    {
        startAt(8085, 4470);
        s.pictures.reduceToView = true;
        listFiles(QStringLiteral("/pics"),
            { { QStringLiteral("a.jpg"), 1200, 800 }, { QStringLiteral("b.jpg"), 1200, 800 } });
        form.fit_Click();
        press(0);
        ASSERT_TRUE(form.Image1.Picture()->reduced());
        ASSERT_EQ(form.Image1.Picture()->image().size(), QSize(435, 290));
        s.pictures.onLoadInFull = [this] { bannerDuringFullDecode = form.LoadX.Visible(); };
    }

    bool bannerDuringFullDecode = false;
};

TEST_F(FullDecode, TheLoadInFitModeDecodesNothingMore)
{
    EXPECT_EQ(s.pictures.fullDecodes(), 0);
    form.dispatchKeyDown(vk::Space, 0); // the next picture, in fit mode too
    EXPECT_EQ(s.pictures.fullDecodes(), 0);
    EXPECT_TRUE(form.Image1.Picture()->reduced());
}

TEST_P(FullDecode, AKeyThatShowsThePictureLargerDecodesItInFull)
{
    const FullDecodeCase c = GetParam();
    form.dispatchKeyDown(c.key, 0);
    EXPECT_EQ(s.pictures.fullDecodes(), c.decodesInFull ? 1 : 0);
    EXPECT_TRUE(s.messages.shown.empty());
    EXPECT_FALSE(form.LoadX.Visible());
    const forms::PicturePtr shown = form.Image1.Picture();
    EXPECT_EQ(shown->naturalSize(), QSize(1200, 800));
    if (!c.decodesInFull) {
        EXPECT_TRUE(shown->reduced());
        return;
    }
    EXPECT_TRUE(bannerDuringFullDecode) << "the banner is up while the picture decodes";
    EXPECT_FALSE(shown->reduced());
    EXPECT_EQ(shown->image().size(), QSize(1200, 800));
    // Shown in full from now on: nothing is decoded again.
    form.dispatchKeyDown(c.key, 0);
    form.dispatchKeyDown(vk::F5, 0);
    EXPECT_EQ(s.pictures.fullDecodes(), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, FullDecode, ::testing::Values(
    FullDecodeCase { "F5NaturalSize",        vk::F5,              true },
    FullDecodeCase { "FFitModeOff",          vk::F,               true },
    FullDecodeCase { "PPercentModeOn",       vk::P,               true },
    FullDecodeCase { "PlusZoomsTo110",       vk::Plus,            true },
    FullDecodeCase { "EnterMaximizes",       vk::Enter,           true },
    FullDecodeCase { "StarShrinksAgain",     vk::KeypadMultiply,  false },
    FullDecodeCase { "MinusFitsAlready",     vk::Minus,           false },
    FullDecodeCase { "CNewBackdrop",         vk::C,               false }),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// Moved to a screen scaled 2x, the picture shrunk to the same window takes
// twice the device pixels its reduced image holds.
TEST_F(FullDecode, AScreenOfTwiceTheScaleDecodesItInFull)
{
    s.windows.pixelRatio = 2.0;
    form.Form_PixelRatioChange(2.0);
    EXPECT_EQ(s.pictures.fullDecodes(), 1);
    EXPECT_TRUE(bannerDuringFullDecode);
    EXPECT_FALSE(form.Image1.Picture()->reduced());
    EXPECT_EQ(form.Image1.Picture()->pixelRatio(), 2.0);
}

// The file is gone or has changed by the time the picture is shown larger:
// the message of a failed load, and the reduced pixels stay, shown scaled,
// without another try at the next key.
TEST_F(FullDecode, AFailedFullDecodeKeepsTheReducedPixelsAndSaysSo)
{
    const forms::PicturePtr reduced = form.Image1.Picture();
    s.pictures.onLoadInFull = [] { throw forms::RuntimeError(QStringLiteral("файл изменился")); };
    form.dispatchKeyDown(vk::F5, 0);
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown[0].title, QStringLiteral("Ошибка !"));
    EXPECT_TRUE(s.messages.shown[0].text.endsWith(QStringLiteral("\r\nфайл изменился")))
        << s.messages.shown[0].text.toStdString();
    EXPECT_FALSE(form.LoadX.Visible());
    const forms::PicturePtr shown = form.Image1.Picture();
    EXPECT_FALSE(shown->reduced());
    EXPECT_EQ(shown->image().cacheKey(), reduced->image().cacheKey()) << "the same pixels";
    EXPECT_FLOAT_EQ(form.Image1.Width(), 1200 * 15) << "at the natural size";

    form.dispatchKeyDown(vk::Plus, 0);
    EXPECT_EQ(s.pictures.fullDecodes(), 1);
    EXPECT_EQ(s.messages.shown.size(), 1u);
}

// A failed load of the next file leaves the shown picture at its natural
// size: it is decoded in full after the message.
TEST_F(FullDecode, ThePictureLeftByAFailedLoadIsDecodedInFull)
{
    s.pictures.remove(QStringLiteral("b.jpg"));
    form.dispatchKeyDown(vk::Space, 0);
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.pictures.fullDecodes(), 1);
    EXPECT_FALSE(form.Image1.Picture()->reduced());
    EXPECT_FALSE(form.LoadX.Visible());
}

} // namespace
