// The hot-key help window on a real screen: F1 and the help button open it,
// a click on it hides it, its close button closes it.

#include "x_session.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>

namespace {

using e2e::waitFor;

class HelpWindowOnScreen : public e2e::SamplesOnScreen {
protected:
    // The shown windows of the program other than the main window.
    QStringList helpWindows() const
    {
        QStringList windows = session.visibleWindows();
        windows.removeAll(session.windowId());
        return windows;
    }

    // The drawing area on the screen. xwininfo's absolute position is the
    // client's own; xdotool adds the window manager's frame offset once more.
    QRect areaOf(const QString &id) const
    {
        QProcess xwininfo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), session.display());
        xwininfo.setProcessEnvironment(env);
        xwininfo.start(QStringLiteral("xwininfo"), { QStringLiteral("-id"), id });
        xwininfo.waitForFinished(3000);
        QRect r;
        for (const QString &raw :
            QString::fromLocal8Bit(xwininfo.readAllStandardOutput()).split('\n')) {
            const QString line = raw.trimmed();
            const int value = line.section(QLatin1Char(':'), 1).trimmed().toInt();
            if (line.startsWith(QLatin1String("Absolute upper-left X:")))
                r.moveLeft(value);
            else if (line.startsWith(QLatin1String("Absolute upper-left Y:")))
                r.moveTop(value);
            else if (line.startsWith(QLatin1String("Width:")))
                r.setWidth(value);
            else if (line.startsWith(QLatin1String("Height:")))
                r.setHeight(value);
        }
        return r;
    }

    QString activeWindow() const
    {
        return session.xdotool({ QStringLiteral("getactivewindow") }).trimmed();
    }

    // The toolbar comes when the pointer touches the tab at the top right;
    // then the help button is clicked.
    bool clickHelpButton()
    {
        if (!showToolbar())
            return false;
        session.click(twipsOnScreen(4380 + 150, 150));
        return true;
    }

    // Green text on black in a rectangle of the help window's drawing area.
    int greenPixels(const QImage &screen, const QRect &area, const QRect &column) const
    {
        int n = 0;
        for (int y = column.top(); y <= column.bottom(); ++y)
            for (int x = column.left(); x <= column.right(); ++x) {
                const QColor c = screen.pixelColor(area.topLeft() + QPoint(x, y));
                n += c.green() > 150 && c.blue() < 150 && c.green() > c.red() + 60;
            }
        return n;
    }

    // The help window, once it is shown and its text painted.
    QString openHelpWithF1()
    {
        session.key(QStringLiteral("F1"));
        if (!waitFor([&] { return helpWindows().size() == 1; }))
            return QString();
        const QString help = helpWindows().first();
        if (!waitFor([&] {
                const QRect area = areaOf(help);
                return greenPixels(session.screenshot(), area, QRect(QPoint(0, 0), area.size()))
                    > 0;
            }))
            return QString();
        return help;
    }
};

TEST_F(HelpWindowOnScreen, F1ShowsTheHelpWindowAndAClickOnItHidesIt)
{
    const QString help = openHelpWithF1();
    ASSERT_FALSE(help.isEmpty()) << "no help window";
    const QRect area = areaOf(help);
    EXPECT_EQ(area.size(), QSize(397, 481)) << "5955 × 7215 twips of drawing area";
    EXPECT_EQ(session.xdotool({ QStringLiteral("getwindowname"), help }).trimmed(),
        QStringLiteral("Справка...по горячим клавишам:"));

    // Green text on black in both columns (between the upper and lower rules).
    const QImage screen = session.screenshot();
    session.saveScreenshot(QStringLiteral("help-open"));
    EXPECT_GT(greenPixels(screen, area, QRect(4, 60, 80, 220)), 400) << "key column";
    EXPECT_GT(greenPixels(screen, area, QRect(90, 76, 200, 200)), 800) << "description column";
    EXPECT_EQ(screen.pixelColor(area.topLeft() + QPoint(380, 120)), QColor(Qt::black));

    // The title bar is the window manager's: a click there keeps the window.
    session.click(area.topLeft() + QPoint(area.width() / 3, -8));
    ASSERT_TRUE(session.sync()) << "the program did not answer";
    EXPECT_EQ(helpWindows(), QStringList { help }) << "a click on the title bar hid it";

    // A click on the description column hides it, and it is kept.
    session.click(area.topLeft() + QPoint(1320 / 15 + 40, 1140 / 15 + 30));
    ASSERT_TRUE(waitFor([&] { return helpWindows().isEmpty(); })) << "still shown";

    EXPECT_EQ(openHelpWithF1(), help) << "the same window shown again";
}

TEST_F(HelpWindowOnScreen, HelpButtonWhileOpenBringsTheSameWindowToTheFront)
{
    ASSERT_TRUE(clickHelpButton()) << "no toolbar";
    ASSERT_TRUE(waitFor([&] { return helpWindows().size() == 1; })) << "no help window";
    const QString help = helpWindows().first();
    // Out of the way of the help button, which it covers when centred.
    session.xdotool({ QStringLiteral("windowmove"), QStringLiteral("--sync"), help,
        QStringLiteral("0"), QStringLiteral("0") });
    ASSERT_TRUE(waitFor([&] { return areaOf(help).right() < twipsOnScreen(4380, 0).x(); }))
        << "the help window did not move out of the way";

    // The main window stays usable: a press on its background makes it active.
    const QRect main = session.windowGeometry();
    session.click(main.topLeft() + QPoint(main.width() - 60, main.height() - 40));
    ASSERT_TRUE(waitFor([&] { return activeWindow() == session.windowId(); }))
        << "the main window did not take the focus";

    ASSERT_TRUE(clickHelpButton()) << "no toolbar";
    EXPECT_TRUE(waitFor([&] { return activeWindow() == help; })) << "not brought to the front";
    EXPECT_EQ(helpWindows(), QStringList { help }) << "the same window, still shown";
    EXPECT_TRUE(session.programRunning());
}

TEST_F(HelpWindowOnScreen, CloseButtonClosesItAndF1MakesItAfresh)
{
    const QString first = openHelpWithF1();
    ASSERT_FALSE(first.isEmpty()) << "no help window";
    // The window manager's close, as its title bar button does.
    session.closeWindow(first);
    ASSERT_TRUE(waitFor([&] { return helpWindows().isEmpty(); })) << "not closed";
    EXPECT_TRUE(session.programRunning()) << "closing the help window ended the program";

    const QString second = openHelpWithF1();
    ASSERT_FALSE(second.isEmpty()) << "no help window after the close";
    EXPECT_NE(second, first) << "made afresh, a new window";
    session.saveScreenshot(QStringLiteral("help-reopened"));
}

} // namespace
