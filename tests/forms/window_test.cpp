#include "app/form1.h"
#include "fakes.h"

#include <gtest/gtest.h>

using namespace forms;

namespace {

class WindowModel : public ::testing::Test {
protected:
    WindowModel()
    {
        window.resize(8085, 4470);
        window.Resize = [this] {
            resizes.push_back({window.WindowState(), window.Width(), window.Height()});
        };
        window.Show();
        resizes.clear();
    }
    struct Seen {
        int state;
        float width, height;
        bool operator==(const Seen &) const = default;
    };
    fakes::Services services;
    Window window{services.runtime, QStringLiteral("W")};
    std::vector<Seen> resizes;
};

TEST_F(WindowModel, NewStateRaisesResizeWithTheSizeTheWindowWillHave)
{
    services.windows.screen = QSizeF(15360, 11070);
    window.setWindowState(Window::Maximized);
    window.setWindowState(Window::Minimized);
    window.setWindowState(Window::Normal);
    EXPECT_EQ(resizes, (std::vector<Seen>{{2, 15360, 11070}, {1, 15360, 11070}, {0, 8085, 4470}}));
}

TEST_F(WindowModel, SizeReportedByTheWindowSystemLaysOutAgain)
{
    window.resize(8085, 4470);
    EXPECT_TRUE(resizes.empty()) << "the same size raises nothing";
    window.resize(9000, 5000);
    window.windowStateChangedBySystem(Window::Minimized);
    window.windowStateChangedBySystem(Window::Normal);
    EXPECT_EQ(resizes, (std::vector<Seen>{{0, 9000, 5000}, {1, 9000, 5000}, {0, 9000, 5000}}));
}

TEST_F(WindowModel, StateAssignedFromCodeIsPassedToTheWindowSystemOnce)
{
    int told = 0;
    window.observe([&](Window &, WindowProperty p) { told += p == WindowProperty::WindowState; });
    window.setWindowState(Window::Maximized);
    window.windowStateChangedBySystem(Window::Normal);
    EXPECT_EQ(told, 1);
}

class Form1Model : public ::testing::Test {
protected:
    fakes::Services services;
    Form1 form{services.runtime};
};

QStringList namesOf(const std::vector<Element *> &elements)
{
    QStringList names;
    for (const Element *e : elements)
        names << e->name();
    return names;
}

TEST_F(Form1Model, FramesAndControlsLieAbovePictureBoxesLabelsAndLines)
{
    const QStringList window = namesOf(form.stackingOrder(nullptr));
    EXPECT_EQ(window.mid(0, 5),
        (QStringList{"X2", "Frame2", "LoadX", "s23", "s13"}));
    EXPECT_LT(window.indexOf("Line1"), window.indexOf("Image3"));
    EXPECT_LT(window.indexOf("Image3"), window.indexOf("Image1"));
    EXPECT_LT(window.indexOf("Image2"), window.indexOf("Image1"));
    EXPECT_EQ(window.last(), QStringLiteral("X13"));

    const QStringList toolbar = namesOf(form.stackingOrder(&form.Frame2));
    EXPECT_EQ(toolbar.mid(0, 2), (QStringList{"Combo1", "Command4"}));
    for (const char *spot : {"CloseX", "Razv", "Sver"})
        EXPECT_LT(toolbar.indexOf(spot), toolbar.indexOf("x11")) << spot;
    EXPECT_EQ(toolbar.indexOf("Polosa"), toolbar.size() - 2) << "only Command6 lies lower";
}

struct HitCase {
    const char *what;
    QPointF point; // twips in the drawing area
    bool toolbarShown;
    const char *expected; // nullptr: the window's background
};

class Form1HitTest : public Form1Model, public ::testing::WithParamInterface<HitCase> {};

TEST_P(Form1HitTest, TheTopmostShownElementReceivesTheMouse)
{
    form.Frame2.setVisible(GetParam().toolbarShown);
    form.Image1.move(0, 0, 9000, 9000); // a big picture under everything
    const Element *hit = form.hitTest(GetParam().point);
    const QString expected = QString::fromLatin1(GetParam().expected);
    EXPECT_EQ(hit ? hit->name() : QString(), expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Points, Form1HitTest,
    ::testing::Values(HitCase{"hot strip over the picture", {100, 2000}, false, "Image3"},
        HitCase{"tab over the picture", {9400, 100}, false, "Image2"},
        HitCase{"splash under the picture", {3000, 2000}, false, "Image1"},
        HitCase{"close spot over the strip", {690 + 7000, 100}, true, "CloseX"},
        HitCase{"product line over the drag bar", {690 + 700, 200}, true, "Label3"},
        HitCase{"drag bar between the labels", {690 + 10, 260}, true, "Polosa"},
        HitCase{"hidden toolbar takes nothing", {690 + 7000, 100}, false, "Image1"}));

TEST_F(Form1Model, BareBackgroundHitsNothing)
{
    form.Image3.setVisible(false);
    EXPECT_EQ(form.hitTest({5000, 3000}), &form.X13);
    form.X13.setVisible(false);
    EXPECT_EQ(form.hitTest({5000, 3000}), nullptr);
}

TEST_F(Form1Model, OnlyShownFocusableElementsTakeTheFocusAndTheirKeys)
{
    std::vector<int> windowKeys, listKeys;
    form.KeyDown = [&](int16_t &k, int16_t) { windowKeys.push_back(k); };
    form.File1.KeyDown = [&](int16_t &k, int16_t) { listKeys.push_back(k); };

    EXPECT_FALSE(form.setFocus(&form.File1)) << "the file panel is hidden at start";
    EXPECT_FALSE(form.setFocus(&form.Image1)) << "a picture box never holds the focus";
    form.dispatchKeyDown(vk::Space, 0);

    form.X2.setVisible(true);
    ASSERT_TRUE(form.setFocus(&form.File1));
    form.dispatchKeyDown(vk::Space, 0);
    form.focusNext();
    EXPECT_EQ(form.focused(), &form.Command1) << "TabIndex 6 is followed by 10 while Frame1 is hidden";

    form.X2.setVisible(false);
    EXPECT_EQ(form.focused(), nullptr) << "nothing focusable is shown";
    form.dispatchKeyDown(vk::BackSpace, 0);
    EXPECT_EQ(windowKeys, (std::vector<int>{vk::Space, vk::BackSpace}));
    EXPECT_EQ(listKeys, (std::vector<int>{vk::Space}));
}

TEST_F(Form1Model, DesignStateBeforeStartUp)
{
    EXPECT_FLOAT_EQ(form.Width(), 8085);
    EXPECT_FLOAT_EQ(form.Height(), 4470);
    EXPECT_EQ(form.clientSize(), QSizeF(7965, 4350));
    EXPECT_EQ(form.BackColor(), rgb(192, 192, 255));
    EXPECT_TRUE(form.Caption().isEmpty());
    EXPECT_FALSE(form.ControlBox());
    EXPECT_EQ(form.Combo1.ListCount(), 24);
    EXPECT_EQ(form.Combo1.items().at(9), QStringLiteral("100"));
    EXPECT_EQ(form.Combo1.items().at(23), QStringLiteral("400"));
    EXPECT_EQ(form.Combo1.ListIndex(), -1);
    EXPECT_EQ(form.Combo1.Text(), QStringLiteral("100"));
    EXPECT_EQ(form.File1.Pattern(),
        QStringLiteral("*.ico;*.cur;*.gif;*.jpg;*.bmp;*.dib;*.wmf;*.emf;*.jpeg"));
    EXPECT_TRUE(form.File1.Hidden());
    EXPECT_EQ(form.fit.Tag(), QStringLiteral("0"));
    EXPECT_EQ(form.proc.Tag(), QStringLiteral("0"));
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_EQ(form.Timer1.Interval(), 2000);
    EXPECT_FALSE(form.Timer2.Enabled());
    EXPECT_EQ(form.Timer2.Interval(), 1000);
    EXPECT_EQ(form.S1.Max(), 32767);
    EXPECT_EQ(form.Line1.BorderWidth(), 6);
    EXPECT_FLOAT_EQ(form.Line2.X2(), 930);
    EXPECT_FLOAT_EQ(form.Command1.Height(), 375);
}

} // namespace
