// The hot keys: each row of the key table at the bounds of its condition,
// whatever modifiers are held, and panning end to end.

#include "view_fixture.h"

#include <string>
#include <vector>

namespace {

using viewtest::BarState;
using viewtest::barState;
using viewtest::PictureFile;
using viewtest::ViewTest;

// What a case can set up and look at.
struct Scene {
    // Both references point at the fixture's own objects, so a Scene is valid only inside the
    // running test, and what setup changes is what check later sees.
    Form1 &form;
    fakes::Services &s;
    // Stays 0 during setup and the key press. The test copies the count in just before check runs,
    // so setup functions must not rely on it.
    int refreshes = 0; // repaints of the window asked for by the key
};

// One row of the key table: setup prepares the form, the key is sent, check looks at the result.
// Setup and check are plain function pointers, so the lambdas in the table can capture nothing and
// must reach everything through the Scene.
struct KeyCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // GoogleTest accepts there: letters, digits and underscores.
    const char *name;
    // Runs after the window has its size, but before the list of loaded names is cleared and
    // repaints are counted. What setup itself loads or repaints therefore does not show up in
    // check.
    void (*setup)(Scene &);
    int16_t key;
    void (*check)(const Scene &);

    // GoogleTest finds this through argument-dependent lookup and uses it to describe a failing
    // row; without it the parameter would be printed as raw bytes.
    friend void PrintTo(const KeyCase &c, std::ostream *os)
    {
        *os << c.name << " (key " << c.key << ")";
    }
};

// A picture of 12615 × 9000 twips in the window of 7965 × 4350 (7845 × 4230
// inside the sizing frame): a range of 12 steps on both axes.
void bigPicture(Scene &sc)
{
    // At 15 twips a pixel, 841 × 600 gives 12615 × 9000. The overflow is 4770 on both axes (12615
    // - 7845 and 9000 - 4230), which is why the far end is -4770 for Top and Left alike. Between
    // the ends the table expects 375 twips per unit of bar value: 2 gives -750 and 4 gives -1500,
    // while the minimum 1 gives 0.
    sc.form.Image1.setPicture(sc.s.pictures.add(QStringLiteral("big"), 841, 600));
    // The picture is put into Image1 directly instead of through a file load, so the layout is run
    // by hand. The bars need it to get their ranges for this picture, and a row may set a bar's
    // value only afterwards.
    sc.form.Form_Resize();
}

// 600 × 450 twips: fits both ways.
void smallPicture(Scene &sc)
{
    // 40 × 30 pixels at 15 twips. The round width makes the zoom rows easy to read: 60 is 10
    // percent, 660 is 110 percent and 2400, at the last entry, is 400 percent.
    sc.form.Image1.setPicture(sc.s.pictures.add(QStringLiteral("small"), 40, 30));
    sc.form.Form_Resize();
}

// 960 × 9000 twips: taller than the window, narrower than it.
void tallNarrowPicture(Scene &sc)
{
    // 64 × 15 = 960 is below the inside width of 7845, and 600 × 15 = 9000 is above the inside
    // height of 4230. Overflowing one way only, this picture meets the condition of zooming in and
    // of zooming out: from 100 percent the rows expect a width of 1056 (110 percent) or a height
    // of 8100 (90 percent).
    sc.form.Image1.setPicture(sc.s.pictures.add(QStringLiteral("tall"), 64, 600));
    sc.form.Form_Resize();
}

// Puts the first `count` of three files into /p and selects entry `current`, where -1 selects
// none. The count must not exceed 3, the length of the name table.
void listed(Scene &sc, int count, int16_t current)
{
    static const char *const names[] = { "a.gif", "b.gif", "c.gif" };
    for (int i = 0; i < count; ++i) {
        sc.s.files.addFile(QStringLiteral("/p/") + QString::fromLatin1(names[i]));
        // The pictures are registered under the bare file name, without the folder, and
        // expectLoaded compares with those same bare names. A name that is not registered would
        // fail to load as a missing file does.
        sc.s.pictures.add(QString::fromLatin1(names[i]), 10 + i, 10);
    }
    sc.s.files.setCurrentFolder(QStringLiteral("/p"));
    // The files are already in the fake file system when the list is pointed at the folder, and
    // the index is set last because it refers to the entries of that list.
    sc.form.File1.setPath(QStringLiteral("/p"));
    sc.form.File1.setListIndex(current);
}

// Compares the whole sequence, so an extra load, a repeated one or a different order fails too. An
// empty list states that the key loaded nothing.
void expectLoaded(const Scene &sc, const QStringList &names)
{
    EXPECT_EQ(sc.s.pictures.loaded(), names);
}

// clang-format off
const KeyCase keyCases[] = {
    // Up, Down, Left, Right: one step inside the bar's range, and only with fit mode off.
    {"UpAtMin",              bigPicture,                                                   vk::Up,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S1.Value(), 1); EXPECT_EQ(sc.form.Image1.Top(), 0); }},
    {"UpStepsBack",          [](Scene &sc) { bigPicture(sc); sc.form.S1.setValue(5); },   vk::Up,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S1.Value(), 4); EXPECT_EQ(sc.form.Image1.Top(), -1500); }},
    {"UpToTheTop",           [](Scene &sc) { bigPicture(sc); sc.form.S1.setValue(2); },   vk::Up,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S1.Value(), 1); EXPECT_EQ(sc.form.Image1.Top(), 0); }},
    {"UpInFitMode",          [](Scene &sc) { bigPicture(sc); sc.form.S1.setValue(5); sc.form.fit.setTag(QStringLiteral("1")); }, vk::Up,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S1.Value(), 5); }},
    {"DownStepsOn",          bigPicture,                                                   vk::Down,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S1.Value(), 2); EXPECT_EQ(sc.form.Image1.Top(), -750); }},
    {"DownOntoMax",          [](Scene &sc) { bigPicture(sc); sc.form.S1.setValue(11); },  vk::Down,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S1.Value(), 12); EXPECT_EQ(sc.form.Image1.Top(), -4770); }},
    {"DownAtMax",            [](Scene &sc) { bigPicture(sc); sc.form.S1.setValue(12); },  vk::Down,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S1.Value(), 12); EXPECT_EQ(sc.form.Image1.Top(), -4770); }},
    {"DownInFitMode",        [](Scene &sc) { bigPicture(sc); sc.form.fit.setTag(QStringLiteral("1")); }, vk::Down,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S1.Value(), 1); EXPECT_EQ(sc.form.Image1.Top(), 0); }},
    {"DownOnAPictureThatFits", smallPicture,                                               vk::Down,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S1.Value(), 1); EXPECT_EQ(sc.form.Image1.Top(), 0); }},
    {"LeftAtMin",            bigPicture,                                                   vk::Left,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S2.Value(), 1); EXPECT_EQ(sc.form.Image1.Left(), 0); }},
    {"LeftStepsBack",        [](Scene &sc) { bigPicture(sc); sc.form.S2.setValue(5); },   vk::Left,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S2.Value(), 4); EXPECT_EQ(sc.form.Image1.Left(), -1500); }},
    {"LeftInFitMode",        [](Scene &sc) { bigPicture(sc); sc.form.S2.setValue(5); sc.form.fit.setTag(QStringLiteral("1")); }, vk::Left,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S2.Value(), 5); }},
    {"RightStepsOn",         bigPicture,                                                   vk::Right,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S2.Value(), 2); EXPECT_EQ(sc.form.Image1.Left(), -750); }},
    {"RightAtMax",           [](Scene &sc) { bigPicture(sc); sc.form.S2.setValue(12); },  vk::Right,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S2.Value(), 12); EXPECT_EQ(sc.form.Image1.Left(), -4770); }},
    {"RightInFitMode",       [](Scene &sc) { bigPicture(sc); sc.form.fit.setTag(QStringLiteral("1")); }, vk::Right,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S2.Value(), 1); }},
    {"RightOnATallNarrowPicture", tallNarrowPicture,                                       vk::Right,
        [](const Scene &sc) { EXPECT_EQ(sc.form.S2.Value(), 1); EXPECT_EQ(sc.form.Image1.Left(), 0); }},

    // Keypad * and the 8 key shrink to the window.
    {"KeypadMultiplyShrinks", bigPicture,                                                  vk::KeypadMultiply,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Image1.Height(), 4230); EXPECT_EQ(sc.form.Image1.Width(), 5929); }},
    {"EightShrinks",         bigPicture,                                                   vk::Digit8,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Image1.Height(), 4230); EXPECT_EQ(sc.form.Image1.Width(), 5929); }},

    // F5: the natural size, laid out so that the bars' ranges are those of
    // the natural size; the picture is at its top-left.
    {"F5NaturalSize",        [](Scene &sc) {
            // The row begins away from the state F5 must restore: a scaled picture, bar ranges
            // that belong to the smaller size, and a vertical bar off its first step. A key that
            // only reset the size would leave the bars wrong and fail.
            bigPicture(sc);
            sc.form.Combo1.setText(QStringLiteral("50"));
            // Half of 12615 is 6307.5, and the fraction is dropped, as in the other expected
            // widths (1261 at 10 percent, 11353 at 90). The height of 4500 exceeds 4230 by just
            // 270, and 6307 is below 7845.
            sc.form.Command6_Click(); // 6307 × 4500: one short range down, none across
            sc.form.S1.setValue(2);
        }, vk::F5,
        [](const Scene &sc) {
            EXPECT_FALSE(sc.form.Image1.Stretch());
            EXPECT_EQ(sc.form.Image1.Width(), 12615);
            EXPECT_EQ(sc.form.Image1.Height(), 9000);
            // Both bars must run from 1 to 12 again and stand at 1, the same ranges that
            // bigPicture gives at natural size.
            EXPECT_EQ(barState(sc.form.S1), (BarState { 1, 12, 1 }));
            EXPECT_EQ(barState(sc.form.S2), (BarState { 1, 12, 1 }));
            EXPECT_EQ(sc.form.Image1.Top(), 0);
            EXPECT_EQ(sc.form.Image1.Left(), 0);
            // Exactly one repaint for the key. The repaints caused by the setup above came before
            // counting began.
            EXPECT_EQ(sc.refreshes, 1);
        }},

    // C: a new backdrop colour.
    {"CChangesTheColour",    [](Scene &sc) { sc.s.random.values = {0.5, 0.25, 0.999}; },  vk::C,
        [](const Scene &sc) { EXPECT_EQ(sc.form.BackColor(), forms::rgb(128, 255, 64)); }},

    // F and P toggle the fixation modes.
    {"FSwitchesFitModeOn",   bigPicture,                                                   vk::F,
        [](const Scene &sc) { EXPECT_EQ(sc.form.fit.Tag(), QStringLiteral("1")); EXPECT_EQ(sc.form.Image1.Height(), 4230); }},
    {"PSwitchesPercentModeOn", [](Scene &sc) { sc.form.Combo1.setText(QStringLiteral("70")); }, vk::P,
        [](const Scene &sc) { EXPECT_EQ(sc.form.proc.Tag(), QStringLiteral("70")); }},

    // = or + and keypad +: one entry up while the picture fits at least one way.
    {"ZoomInFromNoneSelected", smallPicture,                                               vk::Plus,
        [](const Scene &sc) {
            // With nothing selected the index is -1, so one entry up is entry 0, which is 10
            // percent. The zoom-in key thus makes the picture smaller here: 600 twips become 60.
            EXPECT_EQ(sc.form.Combo1.ListIndex(), 0);
            EXPECT_EQ(sc.form.Image1.Width(), 60);
            EXPECT_EQ(sc.refreshes, 1);
        }},
    {"ZoomInKeypad",         [](Scene &sc) { smallPicture(sc); sc.form.Combo1.setListIndex(9); }, vk::KeypadAdd,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Combo1.Text(), QStringLiteral("110")); EXPECT_EQ(sc.form.Image1.Width(), 660); }},
    {"ZoomInOntoTheLastEntry", [](Scene &sc) { smallPicture(sc); sc.form.Combo1.setListIndex(22); }, vk::Plus,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Combo1.ListIndex(), 23); EXPECT_EQ(sc.form.Image1.Width(), 2400); }},
    {"ZoomInAtTheLastEntry", [](Scene &sc) { smallPicture(sc); sc.form.Combo1.setListIndex(23); }, vk::Plus,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Combo1.ListIndex(), 23); EXPECT_FALSE(sc.form.Image1.Stretch()); EXPECT_EQ(sc.refreshes, 0); }},
    {"ZoomInLargerBothWays", [](Scene &sc) { bigPicture(sc); sc.form.Combo1.setListIndex(9); }, vk::Plus,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Combo1.ListIndex(), 9); EXPECT_EQ(sc.form.Image1.Width(), 12615); }},
    {"ZoomInLargerOneWay",   [](Scene &sc) { tallNarrowPicture(sc); sc.form.Combo1.setListIndex(9); }, vk::Plus,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Combo1.ListIndex(), 10); EXPECT_EQ(sc.form.Image1.Width(), 1056); }},

    // - and keypad -: one entry down while the picture overflows at least one way.
    {"ZoomOutAtTheFirstEntry", [](Scene &sc) { bigPicture(sc); sc.form.Combo1.setListIndex(0); }, vk::Minus,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Combo1.ListIndex(), 0); EXPECT_FALSE(sc.form.Image1.Stretch()); }},
    {"ZoomOutOntoTheFirstEntry", [](Scene &sc) { bigPicture(sc); sc.form.Combo1.setListIndex(1); }, vk::Minus,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Combo1.ListIndex(), 0); EXPECT_EQ(sc.form.Image1.Width(), 1261); EXPECT_EQ(sc.refreshes, 1); }},
    {"ZoomOutKeypad",        [](Scene &sc) { bigPicture(sc); sc.form.Combo1.setListIndex(9); }, vk::KeypadSubtract,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Combo1.Text(), QStringLiteral("90")); EXPECT_EQ(sc.form.Image1.Width(), 11353); }},
    {"ZoomOutWithNoneSelected", bigPicture,                                                vk::Minus,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Combo1.ListIndex(), -1); EXPECT_FALSE(sc.form.Image1.Stretch()); }},
    {"ZoomOutThatFitsBothWays", [](Scene &sc) { smallPicture(sc); sc.form.Combo1.setListIndex(9); }, vk::Minus,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Combo1.ListIndex(), 9); EXPECT_FALSE(sc.form.Image1.Stretch()); }},
    {"ZoomOutLargerOneWay",  [](Scene &sc) { tallNarrowPicture(sc); sc.form.Combo1.setListIndex(9); }, vk::Minus,
        [](const Scene &sc) { EXPECT_EQ(sc.form.Combo1.ListIndex(), 8); EXPECT_EQ(sc.form.Image1.Height(), 8100); }},

    // The window keys and help.
    {"EscapeMinimizes",      [](Scene &) {},                                               vk::Escape,
        [](const Scene &sc) { EXPECT_EQ(sc.form.WindowState(), forms::Window::Minimized); }},
    {"EnterMaximizes",       [](Scene &) {},                                               vk::Enter,
        [](const Scene &sc) { EXPECT_EQ(sc.form.WindowState(), forms::Window::Maximized); }},
    {"F1ShowsHelp",          [](Scene &) {},                                               vk::F1,
        [](const Scene &sc) { EXPECT_NE(sc.form.helpWindow(), nullptr); }},
    {"F4Ends",               [](Scene &) {},                                               vk::F4,
        [](const Scene &sc) { EXPECT_TRUE(sc.s.program.ended); }},

    // Space and BackSpace: the neighbouring file, with at least two files.
    {"SpaceWithNoneSelected", [](Scene &sc) { listed(sc, 3, -1); },                       vk::Space,
        [](const Scene &sc) { EXPECT_EQ(sc.form.File1.ListIndex(), 0); expectLoaded(sc, {QStringLiteral("a.gif")}); }},
    {"SpaceShowsTheNext",    [](Scene &sc) { listed(sc, 3, 1); },                          vk::Space,
        [](const Scene &sc) { EXPECT_EQ(sc.form.File1.ListIndex(), 2); expectLoaded(sc, {QStringLiteral("c.gif")}); }},
    {"SpaceOnTheLast",       [](Scene &sc) { listed(sc, 3, 2); },                          vk::Space,
        [](const Scene &sc) { EXPECT_EQ(sc.form.File1.ListIndex(), 2); expectLoaded(sc, {}); }},
    {"SpaceWithOneFile",     [](Scene &sc) { listed(sc, 1, -1); },                         vk::Space,
        [](const Scene &sc) { EXPECT_EQ(sc.form.File1.ListIndex(), -1); expectLoaded(sc, {}); }},
    {"BackSpaceShowsThePrevious", [](Scene &sc) { listed(sc, 3, 2); },                     vk::BackSpace,
        [](const Scene &sc) { EXPECT_EQ(sc.form.File1.ListIndex(), 1); expectLoaded(sc, {QStringLiteral("b.gif")}); }},
    {"BackSpaceOnTheFirst",  [](Scene &sc) { listed(sc, 3, 0); },                          vk::BackSpace,
        [](const Scene &sc) { EXPECT_EQ(sc.form.File1.ListIndex(), 0); expectLoaded(sc, {}); }},
    {"BackSpaceWithNoneSelected", [](Scene &sc) { listed(sc, 3, -1); },                    vk::BackSpace,
        [](const Scene &sc) { EXPECT_EQ(sc.form.File1.ListIndex(), -1); expectLoaded(sc, {}); }},
    {"BackSpaceWithOneFile", [](Scene &sc) { listed(sc, 1, 0); },                          vk::BackSpace,
        [](const Scene &sc) { EXPECT_EQ(sc.form.File1.ListIndex(), 0); expectLoaded(sc, {}); }},
};
// clang-format on

// Modifiers held with the key: none, Shift, Ctrl + Alt.
class HotKeyTable : public ViewTest,
                    public ::testing::WithParamInterface<std::tuple<KeyCase, int16_t>> { };

// Runs one row with one modifier mask. The expected result does not depend on the mask, so a key
// that acted differently with Shift or Ctrl + Alt held would fail in its own instance.
TEST_P(HotKeyTable, KeyActsUnderItsCondition)
{
    const auto &[c, shift] = GetParam();
    // Comes before setup because the picture helpers lay out against this window size, and the
    // numbers in the table hold for it alone.
    startAt(7965, 4350);
    Scene scene { form, s };
    c.setup(scene);
    // Clearing the names and starting the repaint count both belong between setup and the key
    // press. Moved earlier, they would charge the setup's work to the key; moved later, they would
    // miss what the key did.
    s.pictures.clearLoaded();
    int *refreshes = countWindowRefreshes();

    form.dispatchKeyDown(c.key, shift);

    // The counter lives outside the Scene and is reached through a pointer, so its final value has
    // to be copied over before check reads it.
    scene.refreshes = *refreshes;
    c.check(scene);
}

// Crosses each row with the masks 0, 1 and 6, where 6 is Ctrl (2) plus Alt (4). The name generator
// joins both parts, giving for example UpAtMin_modifiers6, since rows need distinct names under
// each mask.
INSTANTIATE_TEST_SUITE_P(Keys, HotKeyTable,
    ::testing::Combine(::testing::ValuesIn(keyCases), ::testing::Values<int16_t>(0, 1, 6)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_modifiers"
            + std::to_string(std::get<1>(info.param));
    });

// --- the forwarders -------------------------------------------------------------

enum class Forwarder { Window, Combo1, S1, S2 };

// Each parameter names one place where a key can arrive: the window itself, the percentage box or
// one of the two scroll bars.
class Forwarders : public ViewTest, public ::testing::WithParamInterface<Forwarder> { };

// F is a toggle, which makes it a good probe: the tag reads "1" if the key was handled once,
// whereas a key handled twice would switch fit mode on and off again.
TEST_P(Forwarders, PassTheKeyCodeOnUnchanged)
{
    form.startUp();
    // A variable and not the constant, so that the test can see afterwards whether a handler
    // altered the key code it was given.
    int16_t key = vk::F;
    switch (GetParam()) {
    case Forwarder::Window:
        form.KeyDown(key, 1);
        break;
    case Forwarder::Combo1:
        form.Combo1.KeyDown(key, 1);
        break;
    case Forwarder::S1:
        form.S1.KeyDown(key, 1);
        break;
    case Forwarder::S2:
        form.S2.KeyDown(key, 1);
        break;
    }
    EXPECT_EQ(form.fit.Tag(), QStringLiteral("1"));
    // A handler that swallowed the key by changing its code would be caught here.
    EXPECT_EQ(key, vk::F);
}

INSTANTIATE_TEST_SUITE_P(Elements, Forwarders,
    ::testing::Values(Forwarder::Window, Forwarder::Combo1, Forwarder::S1, Forwarder::S2));

// Space sent while File1 has the focus must not act as the hot key for the next picture. Two files
// are listed because with fewer than two Space does nothing anyway, and the test would prove
// nothing.
TEST_F(ViewTest, KeysGoToTheFileListWhileItHoldsTheFocus)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"),
        { { QStringLiteral("a.gif"), 10, 10 }, { QStringLiteral("b.gif"), 10, 10 } });
    form.X2.setVisible(true);
    // An assertion that stops the test: if the list did not take the focus, the key would go
    // elsewhere and the check below would be about another case.
    ASSERT_TRUE(form.setFocus(&form.File1));
    form.dispatchKeyDown(vk::Space, 0);
    EXPECT_TRUE(s.pictures.loaded().isEmpty());
}

// --- panning end to end -------------------------------------------------------

// Presses a key until the picture stops moving; the positions on the way.
std::vector<std::pair<float, float>> pressUntilStill(Form1 &form, int16_t key)
{
    // Pairs of Left and Top, in that order. The starting position is not included, so an empty
    // result means that the very first press moved nothing.
    std::vector<std::pair<float, float>> positions;
    // The limit only keeps a picture that never settles from hanging the test; the loop normally
    // ends at the first press that changes neither coordinate.
    for (int i = 0; i < 1000; ++i) {
        const std::pair<float, float> before { form.Image1.Left(), form.Image1.Top() };
        form.dispatchKeyDown(key, 0);
        const std::pair<float, float> after { form.Image1.Left(), form.Image1.Top() };
        if (after == before)
            break;
        positions.push_back(after);
    }
    return positions;
}

class Panning : public ViewTest {
protected:
    // Shows one picture of the given pixel size through the file list, at the window size the
    // inside measures below are made for. A failed assertion in here leaves only this helper, not
    // the calling test, which then goes on and reports its own failures.
    void load(int widthPx, int heightPx)
    {
        startAt(7965, 4350);
        listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), widthPx, heightPx } });
        press(0);
        // A message box would mean that the load failed.
        ASSERT_TRUE(s.messages.shown.empty());
    }

    // The picture is shown inside the 60-twip sizing frame of the window of
    // 7965 × 4350: its far edges stop at the frame's inner edges.
    static float insideWidth() { return 7845; }
    // 4350 less 60 at the top and 60 at the bottom; the width is 7965 less the same 120.
    static float insideHeight() { return 4230; }
};

// Pans to the bottom right corner and back. The last Top is 4230 - 10500 = -6270 and the last Left
// is 7845 - 15000 = -7155, so the final step must stop exactly at the edge even where a full step
// would pass it.
TEST_F(Panning, ArrowsReachTheFarEdgesOfAPictureLargerBothWays)
{
    load(1000, 700); // 15000 × 10500 twips

    const auto down = pressUntilStill(form, vk::Down);
    ASSERT_FALSE(down.empty());
    // Each press must move the picture further up, with no pause or jump back on the way. The loop
    // starts at 1 because each position is compared with the one before.
    for (size_t i = 1; i < down.size(); ++i)
        EXPECT_LT(down[i].second, down[i - 1].second);
    EXPECT_EQ(form.Image1.Top() + form.Image1.Height(), insideHeight());
    EXPECT_EQ(form.Image1.Left(), 0);

    const auto right = pressUntilStill(form, vk::Right);
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(form.Image1.Left() + form.Image1.Width(), insideWidth());
    // Repeated after the sideways run: panning across must leave the vertical position alone.
    EXPECT_EQ(form.Image1.Top() + form.Image1.Height(), insideHeight());

    pressUntilStill(form, vk::Up);
    pressUntilStill(form, vk::Left);
    EXPECT_EQ(form.Image1.Top(), 0);
    EXPECT_EQ(form.Image1.Left(), 0);
}

// Looks at each position on the way, not just the last one. A bottom edge above 4230 at any step
// would uncover the backdrop below the picture.
TEST_F(Panning, ArrowsNeverShowBeyondTheFarEdge)
{
    load(1000, 700);
    for (const auto &[left, top] : pressUntilStill(form, vk::Down)) {
        EXPECT_GE(top + form.Image1.Height(), insideHeight());
        EXPECT_EQ(left, 0);
    }
}

// The picture is 960 × 10500 twips. Sideways keys are tried at the top and again at the bottom,
// because a vertical pan must not open up a horizontal range.
TEST_F(Panning, PictureThatFitsOneWayNeverMovesThatWay)
{
    load(64, 700); // taller than the window, narrower than it
    EXPECT_TRUE(pressUntilStill(form, vk::Right).empty());
    EXPECT_TRUE(pressUntilStill(form, vk::Left).empty());
    pressUntilStill(form, vk::Down);
    EXPECT_EQ(form.Image1.Top() + form.Image1.Height(), insideHeight());
    EXPECT_TRUE(pressUntilStill(form, vk::Right).empty());
    EXPECT_EQ(form.Image1.Left(), 0);
}

// The opposite shape: 15000 × 1500 twips, where the height is below 4230 and only the width
// overflows.
TEST_F(Panning, WidePictureThatFitsVerticallyMovesOnlySideways)
{
    load(1000, 100);
    EXPECT_TRUE(pressUntilStill(form, vk::Down).empty());
    pressUntilStill(form, vk::Right);
    EXPECT_EQ(form.Image1.Left() + form.Image1.Width(), insideWidth());
    EXPECT_EQ(form.Image1.Top(), 0);
}

// A shrink takes the ranges away; where the picture returns to its natural
// size the ranges come back, so the arrows reach its far edges again.
struct BackToNaturalCase {
    const char *name;
    std::vector<int16_t> keys; // pressed after the load
};

class BackToNatural : public Panning, public ::testing::WithParamInterface<BackToNaturalCase> { };

// The keys of each case first shrink the picture and then bring it back. The size alone could look
// right while the bars kept the empty ranges of the shrunken picture, so the arrows are pressed as
// well.
TEST_P(BackToNatural, ArrowsPanAgain)
{
    load(1000, 700); // 15000 × 10500 twips
    // Sent without modifiers, in the order listed; in the first case the second F undoes the
    // first.
    for (int16_t key : GetParam().keys)
        form.dispatchKeyDown(key, 0);
    // The picture must really be at its natural size before panning is judged; otherwise a failure
    // below would point at the bars when the zoom was at fault.
    ASSERT_FALSE(form.Image1.Stretch());
    ASSERT_EQ(form.Image1.Height(), 10500);
    EXPECT_EQ(form.Image1.Top(), 0);
    EXPECT_EQ(form.Image1.Left(), 0);

    // The message tells a dead key apart from a pan that stops at the wrong place, which the next
    // check reports.
    ASSERT_FALSE(pressUntilStill(form, vk::Down).empty()) << "Down did nothing";
    EXPECT_EQ(form.Image1.Top() + form.Image1.Height(), insideHeight());
    ASSERT_FALSE(pressUntilStill(form, vk::Right).empty()) << "Right did nothing";
    EXPECT_EQ(form.Image1.Left() + form.Image1.Width(), insideWidth());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, BackToNatural, ::testing::Values(
    BackToNaturalCase{"FitOnThenOff",        {vk::F, vk::F}},
    BackToNaturalCase{"ShrinkThenF5",        {vk::KeypadMultiply, vk::F5}},
    BackToNaturalCase{"FitOnThenPercentOn",  {vk::F, vk::P}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// --- zoom keys after a load in a fixation mode ----------------------------------

TEST_F(Panning, ZoomInAfterAFitLoadStartsFromTheNaturalSize)
{
    // Does the steps of load() by hand, because fit mode has to be on before the picture is
    // loaded.
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), 1000, 700 } });
    form.fit_Click();
    press(0);
    ASSERT_LE(form.Image1.Height(), 4350);

    form.dispatchKeyDown(vk::Minus, 0); // fits both ways now: no zoom-out
    // Entry 9 is 100 percent. It stays selected although the picture is shown smaller, and the key
    // below steps on from it.
    EXPECT_EQ(form.Combo1.ListIndex(), 9);

    form.dispatchKeyDown(vk::Plus, 0);
    EXPECT_EQ(form.Combo1.Text(), QStringLiteral("110"));
    // 110 percent of the natural 15000 × 10500. Had the step started from the fitted picture, the
    // height would be at most 4350 × 1.1 = 4785.
    EXPECT_EQ(form.Image1.Width(), 16500);
    EXPECT_EQ(form.Image1.Height(), 11550);
}

// A zoom key changes the selected entry and the shown size, while the percentage kept in proc's
// tag for later loads stays as it was.
TEST_F(Panning, ZoomStepsDoNotChangeTheRecordedPercentage)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), 40, 30 } });
    // The text goes in before the click, which records it as the fixed percentage.
    form.Combo1.setText(QStringLiteral("150"));
    form.proc_Click();
    press(0);

    form.dispatchKeyDown(vk::Plus, 0); // steps on from the recorded entry

    EXPECT_EQ(form.Combo1.Text(), QStringLiteral("160"));
    EXPECT_EQ(form.proc.Tag(), QStringLiteral("150"));
    // 160 percent of the natural 600 twips, not 160 percent of a picture already enlarged to 900.
    EXPECT_EQ(form.Image1.Width(), 960);
}

// Calls the handler directly on a form whose bars have had no layout yet. The bar then stands at
// 0, below the 1 it starts from after a layout, so one step down gives 1 and the image must stay
// at the top.
TEST_F(ViewTest, BeforeTheFirstLayoutDownStepsFromZero)
{
    // Not started up: the bars still have the runtime's range 0 to 32767.
    form.HandleHotKey(vk::Down);
    EXPECT_EQ(form.S1.Value(), 1);
    EXPECT_EQ(form.Image1.Top(), 0);
}

} // namespace
