/*
 * Checks how the main window starts, with fake services in place of the system. Constructing the
 * form already points the drive, folder and file lists at the current folder; startUp() then draws
 * the backdrop colour, runs the first resize and leaves the splash up until the timer ticks.
 * Random draws are taken in order from a list the cases fill, so it has to be filled before the
 * call that uses them.
 */
#include "app/form1.h"
#include "fakes.h"

#include <gtest/gtest.h>

namespace {

class StartUp : public ::testing::Test {
protected:
    fakes::Services services;
    // Declared after the services because it is built from their runtime, and so destroyed before
    // them.
    Form1 form { services.runtime };
};

TEST_F(StartUp, BackdropColourIsDrawnRedBlueGreenAfterReseeding)
{
    // The expected parts match 256 times the draw with the fraction cut: 0.999 gives 255.7, so
    // 255.
    services.random.values = { 0.5, 0.25, 0.999 };
    form.X13_Click();
    EXPECT_EQ(services.random.reseeds, 1);
    // red 128 from the first draw, blue 64 from the second, green 255 from the third
    EXPECT_EQ(form.BackColor(), forms::rgb(128, 255, 64));
}

TEST_F(StartUp, BackdropColourCoversTheWholeRange)
{
    services.random.values = { 0.0, 0.0, 0.0, 0.99999, 0.99999, 0.99999 };
    form.X13_Click();
    EXPECT_EQ(form.BackColor(), forms::rgb(0, 0, 0));
    form.X13_Click();
    EXPECT_EQ(form.BackColor(), forms::rgb(255, 255, 255));
    EXPECT_EQ(services.random.reseeds, 2) << "reseeded from the clock at every call";
}

TEST_F(StartUp, LoadGivesTheIconImageAndABackdropBeforeTheFirstResize)
{
    std::vector<std::string> order;
    services.random.values = { 0.1, 0.2, 0.3 };
    // The form's own handler is kept and called from the replacement, so the layout still runs
    // while the order is recorded.
    const auto resize = form.Resize;
    form.Resize = [&] {
        order.push_back("resize");
        EXPECT_EQ(form.BackColor(), forms::rgb(25, 76, 51)) << "the colour is drawn before";
        resize();
    };
    form.startUp();
    order.push_back("shown");
    EXPECT_EQ(order, (std::vector<std::string> { "resize", "shown" }));
    ASSERT_TRUE(form.Ico.Picture());
    EXPECT_EQ(form.Ico.Picture().get(), form.Icon().get());
    EXPECT_FLOAT_EQ(form.Ico.Width(), 240) << "the icon's 16 x 16 image at 15 twips a pixel";
    EXPECT_FLOAT_EQ(form.Ico.Height(), 240);
}

TEST_F(StartUp, SplashGoesAtTheTimersFirstTickEvenWhenMinimized)
{
    form.startUp();
    EXPECT_TRUE(form.X13.Visible());
    form.setWindowState(forms::Window::Minimized);
    form.Timer1.tick();
    EXPECT_FALSE(form.X13.Visible());
    EXPECT_FALSE(form.Timer1.Enabled());
    // Shown again by hand, so that a second tick that still ran the handler would be seen hiding
    // it.
    form.X13.setVisible(true);
    form.Timer1.tick();
    EXPECT_TRUE(form.X13.Visible()) << "the timer fires once and never again";
}

TEST_F(StartUp, EveryClickOnTheSplashDrawsANewColour)
{
    form.startUp();
    // Filled after startUp(), which draws a backdrop itself and would use up the first three
    // values.
    services.random.values = { 0.5, 0.5, 0.5, 0.25, 0.25, 0.25 };
    ASSERT_TRUE(form.X13.Click);
    form.X13.Click();
    EXPECT_EQ(form.BackColor(), forms::rgb(128, 128, 128));
    form.X13.Click();
    EXPECT_EQ(form.BackColor(), forms::rgb(64, 64, 64));
}

TEST_F(StartUp, KeysReachTheWindowAtStart)
{
    form.startUp();
    EXPECT_EQ(form.focused(), nullptr);
    int seen = 0;
    form.KeyDown = [&](int16_t &key, int16_t) { seen = key; };
    form.dispatchKeyDown(vk::C, 0);
    EXPECT_EQ(seen, vk::C);
}

TEST_F(StartUp, ListsStartAtTheCurrentFolder)
{
    // The fixture's form is built before the body runs, too early to see these files, so this case
    // makes its own services and form.
    fakes::Services s;
    s.files.addFile(QStringLiteral("/pics/b.GIF"));
    s.files.addFile(QStringLiteral("/pics/a.jpg"));
    s.files.addFile(QStringLiteral("/pics/notes.txt"));
    s.files.setCurrentFolder(QStringLiteral("/pics"));
    Form1 f(s.runtime);
    EXPECT_EQ(f.Dir1.Path(), QStringLiteral("/pics"));
    EXPECT_EQ(f.File1.Path(), QStringLiteral("/pics"));
    ASSERT_EQ(f.File1.ListCount(), 2);
    EXPECT_EQ(f.File1.List(0), QStringLiteral("a.jpg"));
    EXPECT_EQ(f.File1.List(1), QStringLiteral("b.GIF"));
    EXPECT_EQ(f.Drive1.Drive(), QStringLiteral("/"));
}

} // namespace

namespace {

TEST(StartUpFolder, ADeletedCurrentFolderGivesWayToTheRoot)
{
    fakes::Services s;
    s.files.addFile(QStringLiteral("/a.gif"));
    s.files.current = QStringLiteral("/gone"); // the folder was deleted after the start
    Form1 f(s.runtime);
    EXPECT_EQ(f.Dir1.Path(), QStringLiteral("/"));
    EXPECT_EQ(f.File1.Path(), QStringLiteral("/"));
    EXPECT_EQ(s.files.currentFolder(), QStringLiteral("/"));
    EXPECT_EQ(f.File1.ListCount(), 1);
}

} // namespace
