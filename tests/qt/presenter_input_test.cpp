// Real input into the model: mouse presses by hit-testing, keys as virtual
// keys to the focused element or the window, and errors that escape an
// event procedure.

#include "named_case.h"
#include "presenter_fixture.h"

#include <QKeyEvent>
#include <QListView>
#include <QTest>

#include <stdexcept>
#include <vector>

namespace {

using test_support::PrintTo;

// Each event overwrites args, so they describe the last one; the count tells a missing or doubled
// event apart from a single one.
struct Recorded {
    int calls = 0;
    forms::MouseArgs args;
};

// Sends only the press, no release, and straight to the target: sendEvent runs the handlers before
// it returns, so results can be checked on the next line. It does not look at the focus, so the
// caller has to choose the widget that would really have the key.
void sendKey(QWidget &target, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&target, &press);
}

TEST_F(PresenterTest, PressGoesToTheHitTestedElementWithElementTwips)
{
    Recorded tab, background;
    form->Image2.MouseDown = [&](const forms::MouseArgs &a) { ++tab.calls, tab.args = a; };
    form->MouseDown = [&](const forms::MouseArgs &a) { ++background.calls, background.args = a; };

    const QPoint p = inside(form->Image2, 3, 5);
    QTest::mousePress(&area(), Qt::RightButton, {}, p);
    QTest::mouseRelease(&area(), Qt::RightButton, {}, p);
    ASSERT_EQ(tab.calls, 1);
    EXPECT_EQ(tab.args.button, 2);
    // The model counts in twips, 15 to a pixel, from the element's own corner. That corner may lie
    // off the pixel grid, so the expected value is not simply 3 * 15: with a corner at 100 twips,
    // inside() gives floor(100 / 15) + 3 = 9 pixels, and 9 * 15 - 100 = 35 twips.
    EXPECT_FLOAT_EQ(tab.args.x, float(p.x() * 15 - form->positionInWindow(form->Image2).x()));
    EXPECT_FLOAT_EQ(tab.args.y, float(p.y() * 15 - form->positionInWindow(form->Image2).y()));
    // A press that an element takes is not passed on to the window as well.
    EXPECT_EQ(background.calls, 0);

    form->X13.setVisible(false);
    QTest::mousePress(&area(), Qt::LeftButton, {}, QPoint(300, 270));
    QTest::mouseRelease(&area(), Qt::LeftButton, {}, QPoint(300, 270));
    ASSERT_EQ(background.calls, 1) << "the bare backdrop is the window's own";
    EXPECT_EQ(background.args.button, 1);
    // For the window's own events the origin is the drawing area's corner, so nothing is
    // subtracted: 300 pixels are 4500 twips.
    EXPECT_FLOAT_EQ(background.args.x, 300 * 15);
}

TEST_F(PresenterTest, ClickNeedsPressAndReleaseOnTheSameElement)
{
    int clicks = 0;
    form->X13.Click = [&] { ++clicks; };
    const QPoint onSplash = inside(form->X13, 20, 20);
    // The full click comes first to show that the point does hit X13; without it, the unchanged
    // count below could also mean a miss.
    QTest::mouseClick(&area(), Qt::LeftButton, {}, onSplash);
    EXPECT_EQ(clicks, 1);
    QTest::mousePress(&area(), Qt::LeftButton, {}, onSplash);
    QTest::mouseRelease(&area(), Qt::LeftButton, {}, QPoint(300, 270));
    EXPECT_EQ(clicks, 1) << "released elsewhere";
}

TEST_F(PresenterTest, MovesReachTheElementOrTheWindow)
{
    std::vector<QString> moves;
    form->Image3.MouseMove = [&](const forms::MouseArgs &) { moves.push_back("Image3"); };
    form->MouseMove = [&](const forms::MouseArgs &) { moves.push_back("Form"); };
    form->X13.setVisible(false);
    QTest::mouseMove(&area(), QPoint(300, 270));
    QTest::mouseMove(&area(), inside(form->Image3, 10, 100));
    // More than two moves may arrive, so only the first and the last receiver are checked.
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves.front(), "Form");
    EXPECT_EQ(moves.back(), "Image3");
}

TEST_F(PresenterTest, KeysReachTheWindowAsVirtualKeys)
{
    std::vector<std::pair<int, int>> keys;
    form->KeyDown = [&](int16_t &key, int16_t shift) { keys.emplace_back(key, shift); };
    sendKey(view(), Qt::Key_Plus, Qt::ShiftModifier);
    sendKey(view(), Qt::Key_Asterisk, Qt::KeypadModifier);
    sendKey(view(), Qt::Key_F, Qt::ControlModifier);
    // The second number is the shift mask: 1 for Shift, 2 for Ctrl. The keypad modifier adds no
    // bit to it; it only selects the keypad's own key code, so the keypad asterisk comes with 0.
    const std::vector<std::pair<int, int>> expected { { vk::Plus, 1 }, { vk::KeypadMultiply, 0 },
        { vk::F, 2 } };
    EXPECT_EQ(keys, expected);
}

TEST_F(PresenterTest, AFocusedListKeepsItsKeys)
{
    view().activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view()));
    std::vector<int> windowKeys, listKeys;
    form->KeyDown = [&](int16_t &key, int16_t) { windowKeys.push_back(key); };
    form->File1.KeyDown = [&](int16_t &key, int16_t) { listKeys.push_back(key); };

    // File1 lies in X2, and a widget inside a hidden parent cannot take the focus.
    form->X2.setVisible(true);
    widget(form->File1).setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form->focused(), &form->File1) << "the model follows Qt's focus";
    sendKey(*QApplication::focusWidget(), Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(windowKeys.empty());
    EXPECT_EQ(listKeys, std::vector<int> { vk::Space });

    // The panel goes: no element holds the focus, the window has the keys.
    form->X2.setVisible(false);
    EXPECT_EQ(form->focused(), nullptr);
    // Once the list is hidden Qt may have no focus widget at all; the key then goes to the window
    // itself.
    QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : &view();
    sendKey(*receiver, Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(windowKeys, std::vector<int> { vk::Space });
}

// Tab and Shift+Tab walk the shown elements by TabIndex (Command4, Combo1,
// File1, Drive1, Dir1, Command1, …), whatever order their widgets were made
// in, and go round.
struct TabWalk {
    const char *name;
    // These show Frame2 and Frame1; X2 is shown in every walk.
    bool toolbar, folders;
    std::vector<const char *> forward; // from the window, Tab after Tab
};

class PresenterTabTest : public PresenterTest, public ::testing::WithParamInterface<TabWalk> { };

TEST_P(PresenterTabTest, TabFollowsTheTabIndex)
{
    view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view()));
    const TabWalk &walk = GetParam();
    form->X2.setVisible(true);
    form->Frame2.setVisible(walk.toolbar);
    form->Frame1.setVisible(walk.folders);
    QApplication::processEvents();

    // Names the nearest widget with an object name, from the focused one upwards; without a focus
    // it gives an empty string, which matches no expected name.
    const auto focusName = [] {
        QWidget *w = QApplication::focusWidget();
        // A combo box's line edit stands for the combo box.
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    };
    // The first Tab goes to the window if nothing has the focus yet, each later one to the widget
    // the last Tab reached. Qt's focus and the model's must agree at every stop.
    for (const char *expected : walk.forward) {
        sendKey(QApplication::focusWidget() ? *QApplication::focusWidget() : view(), Qt::Key_Tab,
            Qt::NoModifier);
        EXPECT_EQ(focusName(), QString::fromLatin1(expected));
        EXPECT_EQ(
            form->focused() ? form->focused()->name() : QString(), QString::fromLatin1(expected));
    }
    // One more Tab goes round to the first, Shift+Tab back to the last.
    sendKey(*QApplication::focusWidget(), Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(focusName(), QString::fromLatin1(walk.forward.front()));
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, not as Key_Tab with a modifier.
    sendKey(*QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), QString::fromLatin1(walk.forward.back()));
}

INSTANTIATE_TEST_SUITE_P(Panels, PresenterTabTest,
    ::testing::Values(TabWalk { "FilePanel", false, false, { "File1", "Command1" } },
        TabWalk { "FilePanelWithFolders", false, true, { "File1", "Drive1", "Dir1", "Command1" } },
        TabWalk { "ToolbarAndFilePanel", true, false, { "Command4", "File1", "Command1" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PresenterTest, APressOnTheFileListMakesThatEntryCurrentFirst)
{
    // Five digits with leading zeros make name order the same as number order.
    for (int i = 0; i < 32767; ++i)
        services.files.addFile(QStringLiteral("/big/p%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
    form->File1.setPath(QStringLiteral("/big"));
    form->X2.setVisible(true);
    // No row has this number, so the check below also fails if the handler never runs.
    int indexAtMouseDown = -2;
    // Reads the index inside the handler, because the order is what matters: the pressed row must
    // be current in the model before MouseDown runs.
    form->File1.MouseDown
        = [&](const forms::MouseArgs &) { indexAtMouseDown = form->File1.ListIndex(); };

    auto &list = static_cast<QListView &>(widget(form->File1));
    QApplication::processEvents(); // the list lays its rows out
    ASSERT_EQ(list.model()->rowCount(), 32767);
    // visualRect is in viewport coordinates, which is why the press goes to the viewport and not
    // to the list.
    const QRect row = list.visualRect(list.model()->index(2, 0));
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(indexAtMouseDown, 2);
    EXPECT_EQ(list.currentIndex().row(), 2);

    form->File1.setListIndex(30000);
    EXPECT_EQ(list.currentIndex().row(), 30000) << "the list follows the model";
}

TEST_F(PresenterTest, AnErrorInAProcedureIsShownAndTheProgramGoesOn)
{
    int clicks = 0;
    // The exception has to be caught before it gets back into Qt, which does not support
    // exceptions thrown through its event delivery.
    form->X13.Click = [] { throw forms::RuntimeError(QStringLiteral("Переполнение")); };
    const QPoint onSplash = inside(form->X13, 20, 20);
    QTest::mouseClick(&area(), Qt::LeftButton, {}, onSplash);
    ASSERT_EQ(services.messages.shown.size(), 1u);
    EXPECT_EQ(services.messages.shown[0].text, QStringLiteral("Переполнение"));
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Ошибка выполнения"));

    // An exception that is not a forms::RuntimeError is reported too, with its what() as the text.
    form->X13.Click = [] { throw std::out_of_range("index out of range"); };
    QTest::mouseClick(&area(), Qt::LeftButton, {}, onSplash);
    ASSERT_EQ(services.messages.shown.size(), 2u);
    EXPECT_EQ(services.messages.shown[1].text, QStringLiteral("index out of range"));

    form->X13.Click = [&] { ++clicks; };
    QTest::mouseClick(&area(), Qt::LeftButton, {}, onSplash);
    EXPECT_EQ(clicks, 1) << "events still arrive";
    EXPECT_EQ(services.messages.shown.size(), 2u);
}

TEST_F(PresenterTest, NoEventRunsAfterTheProgramEnds)
{
    int clicks = 0;
    form->X13.Click = [&] { ++clicks; };
    presenter->endProgram();
    // After endProgram, run returns false and does not call the function it is given.
    EXPECT_FALSE(presenter->run([&] { ++clicks; }));
    EXPECT_EQ(clicks, 0);
}

} // namespace
