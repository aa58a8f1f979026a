// The hot-key help window: its design values, its two text columns, and its
// life from the first showing through hiding, closing and showing afresh.

#include "app/form1.h"
#include "fakes.h"
#include "help/form2.h"
#include "named_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

using forms::Color;
using forms::rgb;

namespace {

using test_support::PrintTo;

// Counts the windows the presenter would be asked to make or drop.
class RecordingWindowSystem : public fakes::WindowSystem {
public:
    // The lists hold plain addresses in the order of the calls and own nothing. An entry in
    // destroyed may point to a window that is gone, so the tests compare it and do not follow it.
    void windowCreated(forms::Window &w) override { created.push_back(&w); }
    void windowDestroyed(forms::Window &w) override { destroyed.push_back(&w); }
    std::vector<forms::Window *> created;
    std::vector<forms::Window *> destroyed;
};

// Gives each test a started main form whose window reports land in the recorder. The form makes
// the help window on demand, so the tests reach it through form.helpWindow() and own no Form2
// themselves.
class HelpWindow : public ::testing::Test {
protected:
    HelpWindow()
    {
        // The recorder has to be in place before startUp(), so that whatever the form reports from
        // then on reaches the lists and not the default window system.
        services.runtime.windows = &windows;
        form.startUp();
    }

    // The order of these members matters: form is built from services.runtime, so services comes
    // first. Destruction runs in reverse, so the form goes while the recorder and the services it
    // points to still exist.
    fakes::Services services;
    RecordingWindowSystem windows;
    Form1 form { services.runtime };
};

// --- design values ----------------------------------------------------------

TEST(HelpWindowDesign, IsABlackToolWindowWithoutTaskbarButton)
{
    fakes::Services services;
    Form2 help(services.runtime);
    EXPECT_EQ(help.borderStyle(), forms::BorderStyle::FixedToolWindow);
    EXPECT_FALSE(help.ShowInTaskbar());
    EXPECT_EQ(help.Caption(), QStringLiteral("Справка...по горячим клавишам:"));
    EXPECT_EQ(help.BackColor(), rgb(0, 0, 0));
    // Sizes are in design units, 15 to a pixel, as the picture's test shows (400 pixels give
    // 6000). The client area is therefore 397 by 481 pixels.
    EXPECT_EQ(help.clientSize(), QSizeF(5955, 7215));
    EXPECT_GT(help.captionHeight(), 0) << "a title bar with the title and the close button";
    EXPECT_EQ(help.Icon(), nullptr);
    EXPECT_FALSE(help.shown()) << "created hidden; the help button shows it";
}

constexpr Color green = rgb(0, 255, 0);
constexpr Color lightGreen = rgb(128, 255, 128);

// Where a label's text stands: above the two upper rules (the title lines),
// between the upper and the lower rules (the two columns), or below the
// lower rules (the author line).
enum class Band { Title, Columns, Author };

// The name is both the key for help.find() and the suffix of the generated test name, so it must
// be unique in the list and made of characters that a test name allows.
struct LabelCase {
    const char *name;
    Band band;
    double pointSize;
};

class HelpLabels : public ::testing::TestWithParam<LabelCase> {
protected:
    fakes::Services services;
    Form2 help { services.runtime };

    // The rules' heights: the upper ones lie in the top half of the window.
    std::pair<float, float> upperAndLowerRules() const
    {
        // Both limits start at the window's edges, so if one half held no level rule, its band
        // would reach to that edge. Y grows downwards, so the lowest upper rule is the one with
        // the largest Y.
        float lowestUpper = 0;
        float highestLower = help.clientSize().height();
        for (forms::Element *e : help.elements()) {
            auto *line = dynamic_cast<forms::Line *>(e);
            // The cast gives null for labels and the picture. A slanting line has no single height
            // to divide the bands by, so it is passed over as well.
            if (!line || line->Y1() != line->Y2())
                continue;
            // The middle is 7215 / 2 = 3607.5. Rules at 780 and 840 count as upper and leave 840;
            // those at 4380, 4410 and 4500 count as lower and leave 4380.
            if (line->Y1() < help.clientSize().height() / 2)
                lowestUpper = std::max(lowestUpper, line->Y1());
            else
                highestLower = std::min(highestLower, line->Y1());
        }
        return { lowestUpper, highestLower };
    }
};

// Every label is read as green text on the black window, in the design font
// (bold, with the Cyrillic character set), starting inside the window and in
// its band between the rules.
TEST_P(HelpLabels, AreReadableGreenTextInTheirBand)
{
    const LabelCase &c = GetParam();
    // A missing name and an element that is no label both end as null, and the assertion below
    // stops the test before the pointer is used.
    auto *label = dynamic_cast<forms::Label *>(help.find(QString::fromLatin1(c.name)));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->Visible());
    EXPECT_TRUE(label->transparent()) << "the black window shows through";
    EXPECT_FALSE(label->hasBackColor());
    // Either shade passes here; which labels must differ from each other is left to
    // NeighbouringTextsDifferInShade.
    EXPECT_TRUE(label->ForeColor() == green || label->ForeColor() == lightGreen);
    EXPECT_EQ(label->font().family, QStringLiteral("MS Sans Serif"));
    EXPECT_TRUE(label->font().bold);
    EXPECT_EQ(label->font().charset, 204) << "the Russian texts need the Cyrillic character set";
    // An exact comparison works because 9.75, 12 and 18 have exact binary forms; a size such as
    // 9.6 could fail through rounding if the label stored it as a float.
    EXPECT_EQ(label->font().pointSize, c.pointSize);

    EXPECT_GE(label->Left(), 0);
    EXPECT_LT(label->Left(), help.clientSize().width());
    const auto [upper, lower] = upperAndLowerRules();
    switch (c.band) {
    case Band::Title:
        EXPECT_GE(label->Top(), 0);
        EXPECT_LT(label->Top(), upper);
        break;
    case Band::Columns:
        EXPECT_GT(label->Top(), upper);
        EXPECT_LT(label->Top(), lower);
        break;
    case Band::Author:
        EXPECT_GT(label->Top(), lower);
        // The author line stands nearest the foot, so its bottom edge is tested too: a top inside
        // the window would not show that the whole line fits.
        EXPECT_LT(label->Top() + label->Height(), help.clientSize().height());
        break;
    }
}

// The product name is the largest text, the author line next; the rest is
// at the body size.
INSTANTIATE_TEST_SUITE_P(Design, HelpLabels,
    ::testing::Values(LabelCase { "Label6", Band::Title, 9.75 },
        LabelCase { "Label5", Band::Title, 9.75 }, LabelCase { "Label4", Band::Title, 18 },
        LabelCase { "Label3", Band::Author, 12 }, LabelCase { "Label2", Band::Columns, 9.75 },
        LabelCase { "Label1", Band::Columns, 9.75 }),
    [](const auto &info) { return std::string(info.param.name); });

// Neighbouring texts are told apart by their shade of green: the key column
// from its descriptions, the product name from the brand line under it.
TEST(HelpWindowDesign, NeighbouringTextsDifferInShade)
{
    fakes::Services services;
    Form2 help(services.runtime);
    EXPECT_NE(help.Label1.ForeColor(), help.Label2.ForeColor());
    EXPECT_NE(help.Label4.ForeColor(), help.Label5.ForeColor());
}

// The end points are in the window's design units while the width is in pixels, so the two must
// not be compared or added without converting.
struct LineDesign {
    const char *name;
    float x1, y1, x2, y2;
    int width; // pixels
};

class HelpRules : public ::testing::TestWithParam<LineDesign> {
protected:
    fakes::Services services;
    Form2 help { services.runtime };
};

TEST_P(HelpRules, RunPastBothSideEdges)
{
    const LineDesign &d = GetParam();
    auto *line = dynamic_cast<forms::Line *>(help.find(QString::fromLatin1(d.name)));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->X1(), d.x1);
    EXPECT_EQ(line->Y1(), d.y1);
    EXPECT_EQ(line->X2(), d.x2);
    EXPECT_EQ(line->Y2(), d.y2);
    EXPECT_EQ(line->BorderWidth(), d.width);
    EXPECT_EQ(line->ForeColor(), green);
    // Both ends must lie outside the client area so that no gap shows at the sides. Line5, for
    // example, runs from -240 to 6120, which is 165 units past the right edge at 5955.
    EXPECT_LT(line->Left(), 0);
    EXPECT_GT(line->Left() + line->Width(), help.clientSize().width());
}

// These heights also set the bands of HelpLabels through upperAndLowerRules(): moving the rule at
// 840 or the one at 4380 moves the limits that the labels are tested against.
INSTANTIATE_TEST_SUITE_P(Design, HelpRules,
    ::testing::Values(LineDesign { "Line5", -240, 4500, 6120, 4500, 2 },
        LineDesign { "Line4", -90, 780, 6270, 780, 2 },
        LineDesign { "Line3", -240, 4410, 6120, 4410, 1 },
        LineDesign { "Line2", -60, 4380, 6300, 4380, 1 },
        LineDesign { "Line1", -150, 840, 6210, 840, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HelpWindowDesign, ElementsLieInDesignOrderWithThePictureLowest)
{
    fakes::Services services;
    Form2 help(services.runtime);
    QStringList order;
    // The list runs from the front to the back, so Image1 at its end lies behind everything else.
    // It fills the foot of the window from 4770 down, and would cover whatever lay behind it
    // there.
    for (const forms::Element *e : help.stackingOrder(nullptr))
        order << e->name();
    EXPECT_EQ(order,
        (QStringList { "Label6", "Label5", "Label4", "Label3", "Line5", "Line4", "Line3", "Line2",
            "Line1", "Label2", "Label1", "Image1" }));
}

TEST(HelpWindowDesign, PictureAtTheFootTakesItsNaturalSize)
{
    fakes::Services services;
    Form2 help(services.runtime);
    ASSERT_NE(help.Image1.Picture(), nullptr) << "help.gif is compiled in";
    EXPECT_EQ(help.Image1.Picture()->naturalSize(), QSize(400, 184));
    // Without stretching, the picture sets the size of its element: 400 x 15 = 6000 and 184 x 15 =
    // 2760. Placed at -30 and 4770 it ends at 5970 and 7530, past the right edge at 5955 and the
    // foot at 7215, so the window clips it.
    EXPECT_FALSE(help.Image1.Stretch());
    EXPECT_EQ(help.Image1.Left(), -30);
    EXPECT_EQ(help.Image1.Top(), 4770);
    EXPECT_EQ(help.Image1.Width(), 6000);
    EXPECT_EQ(help.Image1.Height(), 2760);
}

TEST(HelpWindowDesign, HeadingLines)
{
    fakes::Services services;
    Form2 help(services.runtime);
    EXPECT_EQ(help.Label4.Caption(), QStringLiteral("Lumarvo° ")) << "with its trailing blank";
    EXPECT_EQ(help.Label5.Caption(), QStringLiteral("(Orvane° software)"));
    EXPECT_EQ(help.Label3.Caption(), QStringLiteral("by Kestrin"));
    EXPECT_EQ(help.Label6.Caption(), QStringLiteral("Редакция Studio"));
}

TEST(HelpWindowDesign, KeyColumnIsFourteenLinesWithNoBreakAfterTheLast)
{
    fakes::Services services;
    Form2 help(services.runtime);
    EXPECT_EQ(help.Label1.Caption(),
        QStringLiteral("Горячие клавиши:\r\n+ / -\r\nEscape\r\nBackSpace\r\nПробел\r\nEnter\r\n"
                       "F1\r\nF4\r\nF5\r\nF\r\n\r\nP\r\n\r\n*"));
    // Splitting keeps empty parts, so the two blank lines count, and 13 breaks give 14 lines. A
    // break after the asterisk would add a fifteenth, empty one.
    EXPECT_EQ(help.Label1.Caption().split(QStringLiteral("\r\n")).size(), 14);
}

TEST(HelpWindowDesign, DescriptionColumnIsThirteenLinesEachEndedByABreak)
{
    fakes::Services services;
    Form2 help(services.runtime);
    EXPECT_EQ(help.Label2.Caption(),
        QStringLiteral("Масштабирование +/- 10%\r\n"
                       "Свернуть\r\n"
                       "Предыдущее изображение\r\n"
                       "Следующее изображение\r\n"
                       "Развернуть на весь экран\r\n"
                       "Справка\r\n"
                       "Закрыть программу\r\n"
                       "Обновить\r\n"
                       "Переключиться в режим фиксации\r\n"
                       "во весь экран\r\n"
                       "Переключиться в режим фиксации по\r\n"
                       "выбранным процентам масштаба\r\n"
                       "Уменьшить рисунок до размеров экрана\r\n"));
}

TEST(HelpWindowDesign, EachDescriptionStandsLevelWithItsKey)
{
    fakes::Services services;
    Form2 help(services.runtime);
    // One text line of the 9.75 pt font lower: the heading stands alone.
    EXPECT_EQ(help.Label2.Top() - help.Label1.Top(), 240);
    // Entry 0 is the heading, which has no description; the keys begin at entry 1.
    const QStringList keys = help.Label1.Caption().split(QStringLiteral("\r\n"));
    QStringList descriptions = help.Label2.Caption().split(QStringLiteral("\r\n"));
    // The closing break makes split() return a fourteenth, empty part. Taking it off leaves the 13
    // real lines and keeps the loop from reading the first character of an empty string.
    ASSERT_EQ(descriptions.takeLast(), QString()) << "the break after the last line";
    // This also bounds the loop: at the last description, i = 12, it reads keys[13], the final
    // entry.
    ASSERT_EQ(keys.size(), descriptions.size() + 1);
    // Description line i stands beside key line i + 1; a key line is empty
    // exactly where a description runs on to a second line.
    for (int i = 0; i < descriptions.size(); ++i) {
        const bool continuation = descriptions[i].at(0).isLower();
        EXPECT_EQ(keys[i + 1].isEmpty(), continuation) << descriptions[i].toStdString();
    }
}

// --- life of the window -----------------------------------------------------

TEST_F(HelpWindow, DoesNotExistUntilTheHelpButtonIsClicked)
{
    EXPECT_EQ(form.helpWindow(), nullptr);
    // Goes through the button's own Click, so the wiring from button to form is tested too; the
    // later tests call Spravka_Click() directly.
    form.Spravka.Click();
    Form2 *help = form.helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->shown());
    // Exactly one entry also shows that starting the main form put none in the list. The assertion
    // guards the index below.
    ASSERT_EQ(windows.created.size(), 1u);
    EXPECT_EQ(windows.created[0], help) << "the presenter is given the new window";
    EXPECT_EQ(form.WindowState(), forms::Window::Normal) << "the main window is left alone";
}

struct ClickCase {
    const char *target; // "Form2": the window's background
};

// HelpWindow already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class HelpWindowClick : public HelpWindow, public ::testing::WithParamInterface<ClickCase> { };

TEST_P(HelpWindowClick, HidesAndKeepsTheWindowForTheNextShowing)
{
    form.Spravka_Click();
    Form2 *help = form.helpWindow();
    ASSERT_NE(help, nullptr);
    const QString target = QString::fromLatin1(GetParam().target);
    // The background is the window itself and not one of its elements, so its Click is reached
    // directly and not through find().
    if (target == QLatin1String("Form2")) {
        // Testing the handler first makes an unconnected one fail with a clear message before it
        // is called.
        ASSERT_TRUE(help->Click);
        help->Click();
    } else {
        forms::Element *e = help->find(target);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->Click) << GetParam().target << " has no click procedure";
        e->Click();
    }
    EXPECT_FALSE(help->shown());
    EXPECT_EQ(form.helpWindow(), help) << "hidden, not closed";

    form.Spravka_Click();
    EXPECT_EQ(form.helpWindow(), help);
    EXPECT_TRUE(help->shown());
    // The count settles what the equal pointers alone cannot: a window dropped and made again
    // could land at the same address.
    EXPECT_EQ(windows.created.size(), 1u) << "shown again, not created again";
}

// Line1 to Line5 are absent because they take no mouse input; RulesRaiseNoClickOfTheirOwn covers
// them.
INSTANTIATE_TEST_SUITE_P(Targets, HelpWindowClick,
    ::testing::Values(ClickCase { "Form2" }, ClickCase { "Image1" }, ClickCase { "Label1" },
        ClickCase { "Label2" }, ClickCase { "Label3" }, ClickCase { "Label4" },
        ClickCase { "Label5" }, ClickCase { "Label6" }),
    [](const auto &info) { return std::string(info.param.target); });

TEST_F(HelpWindow, RulesRaiseNoClickOfTheirOwn)
{
    form.Spravka_Click();
    for (const char *rule : { "Line1", "Line2", "Line3", "Line4", "Line5" }) {
        forms::Element *line = form.helpWindow()->find(QString::fromLatin1(rule));
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(line->takesMouse()) << rule << ": the click goes to the background";
    }
}

TEST_F(HelpWindow, HelpButtonWhileOpenKeepsItOpenAndBringsItToTheFront)
{
    form.Spravka_Click();
    Form2 *help = form.helpWindow();
    int raised = 0;
    // The observer is attached after the first showing, so only what the second one does is
    // counted. Each notice adds 1 for Raise and 0 for other properties.
    help->observe([&](forms::Window &, forms::WindowProperty p) {
        raised += p == forms::WindowProperty::Raise;
    });
    form.Spravka_Click();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(help->shown());
    EXPECT_EQ(form.helpWindow(), help);
}

TEST_F(HelpWindow, CloseButtonDropsTheWindowAndTheNextShowingMakesItAfresh)
{
    form.Spravka_Click();
    Form2 *first = form.helpWindow();
    // The tag marks this one window. The design leaves it empty, so an empty tag later proves a
    // fresh build even if the new window gets the old address.
    first->Label1.setTag(QStringLiteral("first window"));
    ASSERT_TRUE(first->Unload) << "the close button must reach the main window";
    // Plays the close button. From here on first serves only as an address to compare, since the
    // form has let the window go.
    first->Unload();
    EXPECT_EQ(form.helpWindow(), nullptr);
    ASSERT_EQ(windows.destroyed.size(), 1u);
    EXPECT_EQ(windows.destroyed[0], first);

    form.Spravka_Click();
    Form2 *second = form.helpWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->shown());
    EXPECT_EQ(second->Label1.Tag(), QString()) << "built from the design values again";
    EXPECT_EQ(windows.created.size(), 2u);
    EXPECT_EQ(windows.created[1], second);
}

// The help window has no taskbar button: once the window manager has
// minimized it, only the help button and F1 can bring it back.
TEST_F(HelpWindow, ShowingItAgainRestoresItFromAMinimize)
{
    form.Spravka_Click();
    Form2 *help = form.helpWindow();
    // Plays the window manager: the change comes from outside and not from the program's own code.
    help->windowStateChangedBySystem(forms::Window::Minimized);

    // F1 takes the hot-key path in place of the button, and must bring back the same window in its
    // normal state instead of making another.
    form.HandleHotKey(vk::F1);

    EXPECT_EQ(help->WindowState(), forms::Window::Normal);
    EXPECT_TRUE(help->shown());
    EXPECT_EQ(form.helpWindow(), help);
}

TEST_F(HelpWindow, MinimizingTheMainWindowLeavesTheHelpWindowOnScreen)
{
    form.Spravka_Click();
    // The two windows keep separate states: what this does to the main window must not clear
    // shown() on the help window.
    form.Sver_Click();
    EXPECT_TRUE(form.helpWindow()->shown());
}

} // namespace
