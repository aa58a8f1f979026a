/*
 * Checks the window model at two levels: a plain Window with its size and state, and the
 * application's Form1 with its stacking, hit testing, focus, starting values, zoom keys and file
 * list. WindowModel records what a Resize handler reads while it runs, so its tests compare
 * sequences of events and not just final states. The Form1 tests act through the form's elements,
 * dispatched keys and handlers, with fake services in place of the real surroundings. Only the
 * zoom test calls startUp(); the others look at the form as it is constructed.
 */
#include "app/form1.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace forms;

namespace {

class WindowModel : public ::testing::Test {
protected:
    // The first size is set before the handler exists, and whatever Show() raises is cleared
    // afterwards. Each test therefore begins with a shown window of 8085 × 4470 and an empty list.
    WindowModel()
    {
        window.resize(8085, 4470);
        // State and size are read inside the handler, so an entry holds what a layout procedure
        // would see at that moment, not what the window settles on later.
        window.Resize = [this] {
            resizes.push_back({ window.WindowState(), window.Width(), window.Height() });
        };
        window.Show();
        resizes.clear();
    }
    // The state is kept as a number: 0 is normal, 1 minimized and 2 maximized. The defaulted
    // comparison is exact, which suits the whole-number sizes used here.
    struct Seen {
        int state;
        float width, height;
        bool operator==(const Seen &) const = default;
    };
    fakes::Services services;
    Window window { services.runtime, QStringLiteral("W") };
    std::vector<Seen> resizes;
};

TEST_F(WindowModel, NewStateRaisesResizeWithTheSizeTheWindowWillHave)
{
    // The fake screen must have its size before the window is maximized, because the Resize event
    // already reports that size.
    services.windows.screen = QSizeF(15360, 11070);
    window.setWindowState(Window::Maximized);
    window.setWindowState(Window::Minimized);
    window.setWindowState(Window::Normal);
    // Maximizing takes the screen's size, minimizing keeps the size of the state before it, and
    // going back to normal restores the 8085 × 4470 from before the maximizing.
    EXPECT_EQ(resizes,
        (std::vector<Seen> { { 2, 15360, 11070 }, { 1, 15360, 11070 }, { 0, 8085, 4470 } }));
}

TEST_F(WindowModel, SizeReportedByTheWindowSystemLaysOutAgain)
{
    window.resize(8085, 4470);
    EXPECT_TRUE(resizes.empty()) << "the same size raises nothing";
    window.resize(9000, 5000);
    // Here the state alone changes, and yet Resize is raised again with the size still at 9000 ×
    // 5000, once for the minimizing and once for the return.
    window.windowStateChangedBySystem(Window::Minimized);
    window.windowStateChangedBySystem(Window::Normal);
    EXPECT_EQ(
        resizes, (std::vector<Seen> { { 0, 9000, 5000 }, { 1, 9000, 5000 }, { 0, 9000, 5000 } }));
}

TEST_F(WindowModel, StateAssignedFromCodeIsPassedToTheWindowSystemOnce)
{
    int told = 0;
    // The comparison adds 0 or 1, so notices about other properties leave the count alone.
    window.observe([&](Window &, WindowProperty p) { told += p == WindowProperty::WindowState; });
    window.setWindowState(Window::Maximized);
    // A state reported by the system must not be sent back to it as a new request, so the count
    // stays at the 1 from the assignment above.
    window.windowStateChangedBySystem(Window::Normal);
    EXPECT_EQ(told, 1);
}

class Form1Model : public ::testing::Test {
protected:
    fakes::Services services;
    Form1 form { services.runtime };
};

// Keeps the order of the elements. Names instead of pointers make a failed comparison readable.
QStringList namesOf(const std::vector<Element *> &elements)
{
    QStringList names;
    for (const Element *e : elements)
        names << e->name();
    return names;
}

TEST_F(Form1Model, FramesAndControlsLieAbovePictureBoxesLabelsAndLines)
{
    // The list runs from the topmost element to the lowest, so a smaller index means nearer to the
    // viewer. A null container asks for the elements lying on the window itself.
    const QStringList window = namesOf(form.stackingOrder(nullptr));
    EXPECT_EQ(window.mid(0, 5), (QStringList { "X2", "Frame2", "LoadX", "s23", "s13" }));
    EXPECT_LT(window.indexOf("Line1"), window.indexOf("Image3"));
    EXPECT_LT(window.indexOf("Image3"), window.indexOf("Image1"));
    EXPECT_LT(window.indexOf("Image2"), window.indexOf("Image1"));
    EXPECT_EQ(window.last(), QStringLiteral("X13"));

    const QStringList toolbar = namesOf(form.stackingOrder(&form.Frame2));
    EXPECT_EQ(toolbar.mid(0, 2), (QStringList { "Combo1", "Command4" }));
    for (const char *spot : { "CloseX", "Razv", "Sver" })
        EXPECT_LT(toolbar.indexOf(spot), toolbar.indexOf("x11")) << spot;
    EXPECT_EQ(toolbar.indexOf("Polosa"), toolbar.size() - 2) << "only Command6 lies lower";
}

struct HitCase {
    const char *what;
    QPointF point; // twips in the drawing area
    bool toolbarShown;
    const char *expected; // nullptr: the window's background
};

// Form1Model already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class Form1HitTest : public Form1Model, public ::testing::WithParamInterface<HitCase> { };

TEST_P(Form1HitTest, TheTopmostShownElementReceivesTheMouse)
{
    form.Frame2.setVisible(GetParam().toolbarShown);
    // The picture now reaches 9000 both ways, so a point at 7690, 100 falls through to it once the
    // toolbar is hidden.
    form.Image1.move(0, 0, 9000, 9000); // a big picture under everything
    const Element *hit = form.hitTest(GetParam().point);
    // A null expected text gives a null QString, equal to the one made below when nothing is hit.
    const QString expected = QString::fromLatin1(GetParam().expected);
    EXPECT_EQ(hit ? hit->name() : QString(), expected) << GetParam().what;
}

// The close spot and the hidden toolbar are tried at the same point, 7690, 100, so toolbarShown
// alone decides between CloseX and Image1.
INSTANTIATE_TEST_SUITE_P(Points, Form1HitTest,
    ::testing::Values(HitCase { "hot strip over the picture", { 100, 2000 }, false, "Image3" },
        HitCase { "tab over the picture", { 9400, 100 }, false, "Image2" },
        HitCase { "splash under the picture", { 3000, 2000 }, false, "Image1" },
        HitCase { "close spot over the strip", { 690 + 7000, 100 }, true, "CloseX" },
        HitCase { "product line over the drag bar", { 690 + 700, 200 }, true, "Label3" },
        HitCase { "drag bar between the labels", { 690 + 10, 260 }, true, "Polosa" },
        HitCase { "hidden toolbar takes nothing", { 690 + 7000, 100 }, false, "Image1" }));

TEST_F(Form1Model, BareBackgroundHitsNothing)
{
    form.Image3.setVisible(false);
    // X13 is the last name in the window's stacking order, so with Image3 out of the way it is
    // what remains at this point; once it is hidden too, the hit is null.
    EXPECT_EQ(form.hitTest({ 5000, 3000 }), &form.X13);
    form.X13.setVisible(false);
    EXPECT_EQ(form.hitTest({ 5000, 3000 }), nullptr);
}

TEST_F(Form1Model, OnlyShownFocusableElementsTakeTheFocusAndTheirKeys)
{
    std::vector<int> windowKeys, listKeys;
    form.KeyDown = [&](int16_t &k, int16_t) { windowKeys.push_back(k); };
    form.File1.KeyDown = [&](int16_t &k, int16_t) { listKeys.push_back(k); };

    // A refused request returns false and leaves the focus where it was, which is nowhere. The
    // Space that follows therefore goes to the window's handler.
    EXPECT_FALSE(form.setFocus(&form.File1)) << "the file panel is hidden at start";
    EXPECT_FALSE(form.setFocus(&form.Image1)) << "a picture box never holds the focus";
    form.dispatchKeyDown(vk::Space, 0);

    // Showing X2 makes File1 able to take the focus. The next Space reaches the list's handler and
    // not the window's, which is why windowKeys holds a single Space at the end.
    form.X2.setVisible(true);
    ASSERT_TRUE(form.setFocus(&form.File1));
    form.dispatchKeyDown(vk::Space, 0);
    form.focusNext();
    EXPECT_EQ(form.focused(), &form.Command1)
        << "TabIndex 6 is followed by 10 while Frame1 is hidden";
    form.focusNext();
    EXPECT_EQ(form.focused(), &form.File1) << "the walk goes round";
    form.focusPrevious();
    EXPECT_EQ(form.focused(), &form.Command1) << "backwards from the first to the last";
    // With Frame1 shown its elements join the walk again, so the step back from Command1 stops at
    // Dir1 instead of File1.
    form.Frame1.setVisible(true);
    form.focusPrevious();
    EXPECT_EQ(form.focused(), &form.Dir1) << "TabIndex 10 is preceded by 9";
    // Hiding Frame1 takes away the element that has just received the focus, so the focus is set
    // to File1 explicitly before the next part.
    form.Frame1.setVisible(false);
    ASSERT_TRUE(form.setFocus(&form.File1));

    // File1 goes out of sight with X2 and loses the focus. With no focused element, BackSpace goes
    // to the window's handler.
    form.X2.setVisible(false);
    EXPECT_EQ(form.focused(), nullptr) << "nothing focusable is shown";
    form.dispatchKeyDown(vk::BackSpace, 0);
    EXPECT_EQ(windowKeys, (std::vector<int> { vk::Space, vk::BackSpace }));
    EXPECT_EQ(listKeys, (std::vector<int> { vk::Space }));
}

// The layout's worked values start from a window of 8085 × 4470 twips, a
// client area of 7965 × 4350 inside the 60-twip sizing frame, and no title
// bar.
TEST_F(Form1Model, StartsAtTheSizeTheWorkedLayoutAssumes)
{
    // W × H, which every layout formula reads, includes the frame.
    EXPECT_FLOAT_EQ(form.Width(), 8085);
    EXPECT_FLOAT_EQ(form.Height(), 4470);
    EXPECT_EQ(form.frameWidth(), 60);
    // The frame counts on both sides: 8085 − 2 × 60 = 7965 and 4470 − 2 × 60 = 4350.
    EXPECT_EQ(form.clientSize(), QSizeF(7965, 4350));
    EXPECT_TRUE(form.Caption().isEmpty());
    EXPECT_FALSE(form.ControlBox());
    EXPECT_EQ(form.BackColor(), rgb(192, 192, 255)) << "light blue until Form_Load draws a colour";
    // The pan step is the open-folder button's height.
    EXPECT_FLOAT_EQ(form.Command1.Height(), 375);
}

// Before any picture: the zoom box reads "100" with no entry chosen, both
// fixation modes are off, the splash goes after two seconds and the file
// panel's timer waits; the bars have the runtime's full range.
TEST_F(Form1Model, StartsWithNothingChosenAndOnlyTheSplashTimerRunning)
{
    EXPECT_EQ(form.Combo1.Text(), QStringLiteral("100"));
    EXPECT_EQ(form.Combo1.ListIndex(), -1);
    EXPECT_EQ(form.fit.Tag(), QStringLiteral("0"));
    EXPECT_EQ(form.proc.Tag(), QStringLiteral("0"));
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_EQ(form.Timer1.Interval(), 2000);
    EXPECT_FALSE(form.Timer2.Enabled());
    EXPECT_EQ(form.Timer2.Interval(), 1000);
    EXPECT_EQ(form.S1.Max(), 32767);
    EXPECT_EQ(form.S2.Max(), 32767);
}

// The zoom keys walk the zoom list: from 100 % + goes up in tens to 200,
// then in fifties to 400 and stops; - goes down in tens to 10 and stops.
// Each step shows the picture at that percentage of its natural size.
std::vector<int> zoomStepsFrom100(Form1 &form, int16_t key)
{
    // The caller must have set a picture 20 pixels wide at 100 %, because the expected width below
    // is worked out from that. The limit of 40 ends the loop even if the key never stops zooming;
    // the longest expected walk has 14 steps.
    std::vector<int> percents;
    for (int i = 0; i < 40; ++i) {
        const float before = form.Image1.Width();
        form.dispatchKeyDown(key, 0);
        if (form.Image1.Width() == before)
            break;
        percents.push_back(int(form.Combo1.Text().toInt()));
        // At 110 % this is 110 × 15 × 20 / 100 = 330 twips, against a natural width of 300.
        EXPECT_FLOAT_EQ(form.Image1.Width(), std::floor(percents.back() * 15.0 * 20 / 100))
            << form.Combo1.Text().toStdString() << " %";
    }
    return percents;
}

TEST_F(Form1Model, ZoomKeysWalkTheZoomListBetweenTenAndFourHundredPercent)
{
    form.startUp();
    // 20 × 20 pixels fits the window at every zoom: + may step all the way.
    form.Image1.setPicture(services.pictures.add(QStringLiteral("small"), 20, 20));
    form.Combo1.setText(QStringLiteral("100"));
    form.Command6_Click();
    EXPECT_EQ(zoomStepsFrom100(form, vk::Plus),
        (std::vector<int> {
            110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 250, 300, 350, 400 }));
    EXPECT_TRUE(services.messages.shown.empty()) << "every entry is a zoom the window accepts";
    EXPECT_EQ(form.Combo1.ListIndex(), form.Combo1.ListCount() - 1);

    // 20000 pixels wide overflows at every zoom: - may step all the way.
    form.Image1.setPicture(services.pictures.add(QStringLiteral("wide"), 20000, 20));
    form.Combo1.setText(QStringLiteral("100"));
    form.Command6_Click();
    // The way down needs a loop of its own, since zoomStepsFrom100() expects a picture 20 pixels
    // wide. It stops when the list position no longer moves. Even at 10 % the picture is 2000
    // pixels wide, while the window's 7965 twips are 531 pixels.
    std::vector<int> down;
    for (int i = 0; i < 40; ++i) {
        const int16_t before = form.Combo1.ListIndex();
        form.dispatchKeyDown(vk::Minus, 0);
        if (form.Combo1.ListIndex() == before)
            break;
        down.push_back(form.Combo1.Text().toInt());
    }
    EXPECT_EQ(down, (std::vector<int> { 90, 80, 70, 60, 50, 40, 30, 20, 10 }));
    EXPECT_EQ(form.Combo1.ListIndex(), 0);
    EXPECT_TRUE(services.messages.shown.empty());
}

// The file list offers every picture file the viewer opens, hidden ones
// too, by any case of the extension, and nothing else.
TEST_F(Form1Model, FileListOffersEveryPictureFileAndNothingElse)
{
    const QStringList pictures { QStringLiteral("a.ico"), QStringLiteral("b.cur"),
        QStringLiteral("c.gif"), QStringLiteral("d.jpg"), QStringLiteral("e.bmp"),
        QStringLiteral("f.dib"), QStringLiteral("g.wmf"), QStringLiteral("h.emf"),
        QStringLiteral("i.jpeg"), QStringLiteral("J.JPG") };
    for (const QString &name : pictures)
        services.files.addFile(QStringLiteral("/p/") + name);
    services.files.addFile(QStringLiteral("/p/k.gif"), true);
    // "n.jpe" is the beginning of a listed extension and "jpg" is a listed extension without a
    // name or dot, so matching by part of the name would let them in.
    for (const char *other : { "l.png", "m.txt", "n.jpe", "o.tif", "jpg" })
        services.files.addFile(QStringLiteral("/p/") + QString::fromLatin1(other));
    // The files are in place before the path is set, so the test does not depend on the list
    // noticing later additions.
    form.File1.setPath(QStringLiteral("/p"));

    QStringList listed;
    for (int i = 0; i < form.File1.ListCount(); ++i)
        listed << form.File1.List(i);
    QStringList expected = pictures;
    expected << QStringLiteral("k.gif");
    // Both lists are sorted by the same rule, so the test compares their content and leaves the
    // order of the file list open.
    listed.sort(Qt::CaseInsensitive);
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, expected);
}

} // namespace
