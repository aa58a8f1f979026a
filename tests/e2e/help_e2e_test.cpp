// The hot-key help window on a real screen: F1 and the help button open it,
// a click on it hides it, its close button closes it.

#include "x_session.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>

namespace {

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        e2e::sleepMs(30);
    }
    return true;
}

class HelpWindowOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_TOOLS();
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        ASSERT_TRUE(session.launch(QStringLiteral(LUMARVO_SAMPLES_DIR)))
            << session.error().toStdString();
    }

    // The shown windows of the program other than the main window.
    QStringList helpWindows() const
    {
        QStringList windows = session.visibleWindows();
        windows.removeAll(session.windowId());
        return windows;
    }

    QRect geometryOf(const QString &id) const
    {
        const QString out
            = session.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        QRect r;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            const int value = line.section(QLatin1Char('='), 1).toInt();
            if (key == QLatin1String("X"))
                r.moveLeft(value);
            else if (key == QLatin1String("Y"))
                r.moveTop(value);
            else if (key == QLatin1String("WIDTH"))
                r.setWidth(value);
            else if (key == QLatin1String("HEIGHT"))
                r.setHeight(value);
        }
        return r;
    }

    QString openHelpWithF1()
    {
        session.key(QStringLiteral("F1"));
        if (!waitFor([&] { return helpWindows().size() == 1; }))
            return QString();
        e2e::sleepMs(300);
        return helpWindows().first();
    }

    e2e::XSession session;
};

TEST_F(HelpWindowOnScreen, F1ShowsTheHelpWindowAndAClickOnItHidesIt)
{
    const QString help = openHelpWithF1();
    ASSERT_FALSE(help.isEmpty()) << "no help window";
    const QRect area = geometryOf(help);
    EXPECT_EQ(area.size(), QSize(397, 481)) << "5955 × 7215 twips of drawing area";
    EXPECT_EQ(session.xdotool({QStringLiteral("getwindowname"), help}).trimmed(),
        QStringLiteral("Справка...по горячим клавишам:"));
    session.saveScreenshot(QStringLiteral("help-open"));

    // The title bar is the window manager's: a click there keeps the window.
    session.click(area.topLeft() + QPoint(area.width() / 3, -8));
    e2e::sleepMs(300);
    EXPECT_EQ(helpWindows(), QStringList{help}) << "a click on the title bar hid it";

    // A click on the description column hides it, and it is kept.
    session.click(area.topLeft() + QPoint(1320 / 15 + 40, 1140 / 15 + 30));
    ASSERT_TRUE(waitFor([&] { return helpWindows().isEmpty(); })) << "still shown";

    EXPECT_EQ(openHelpWithF1(), help) << "the same window shown again";
}

TEST_F(HelpWindowOnScreen, HelpButtonOpensItAndTheMainWindowStaysUsable)
{
    // The toolbar comes when the pointer touches the tab at the top right.
    const QRect main = session.windowGeometry();
    const double W = main.width() * 15.0;
    session.mouseMove(main.topLeft() + QPoint(4 + int((W - 525 + 157) / 15), 4 + 262 / 15));
    e2e::sleepMs(200);
    session.click(main.topLeft() + QPoint(4 + (4380 + 150) / 15, 4 + 150 / 15));
    ASSERT_TRUE(waitFor([&] { return helpWindows().size() == 1; })) << "no help window";
    const QString help = helpWindows().first();

    // The help button again while it is open: it stays, the same window.
    session.mouseMove(main.topLeft() + QPoint(4 + int((W - 525 + 157) / 15), 4 + 262 / 15));
    e2e::sleepMs(200);
    session.click(main.topLeft() + QPoint(4 + (4380 + 150) / 15, 4 + 150 / 15));
    e2e::sleepMs(300);
    EXPECT_EQ(helpWindows(), QStringList{help});
    EXPECT_TRUE(session.programRunning());
}

TEST_F(HelpWindowOnScreen, CloseButtonClosesItAndF1MakesItAfresh)
{
    const QString first = openHelpWithF1();
    ASSERT_FALSE(first.isEmpty()) << "no help window";
    // The window manager's close (as its title bar button does).
    session.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), first});
    session.key(QStringLiteral("alt+F4"));
    ASSERT_TRUE(waitFor([&] { return helpWindows().isEmpty(); })) << "not closed";
    EXPECT_TRUE(session.programRunning()) << "closing the help window ended the program";

    const QString second = openHelpWithF1();
    ASSERT_FALSE(second.isEmpty()) << "no help window after the close";
    session.saveScreenshot(QStringLiteral("help-reopened"));
}

} // namespace
