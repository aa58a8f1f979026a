// Loading the chosen picture, the information and path lines, the banner and
// the failure path.

#include "view_fixture.h"

#include <new>

namespace {

using viewtest::PictureFile;
using viewtest::ViewTest;

// The two fixed lines of the message; a test that knows the cause appends it after another line
// break.
const QString fileFailureText
    = QStringLiteral("Ошибка обращения к файлу\r\nВозможно файл больше не существует...");
const QString fileFailureTitle = QStringLiteral("Ошибка !");

// Gives a.gif to j.gif, each 10 × 10 but the third. Entry 2 is therefore the one with the size
// under test, and its line has to read 3 / 10, since entries count from 0 and the line from 1.
std::vector<PictureFile> tenFiles(int thirdWidthPx, int thirdHeightPx)
{
    std::vector<PictureFile> files;
    for (char c = 'a'; c <= 'j'; ++c)
        files.push_back({ QString(QLatin1Char(c)) + QStringLiteral(".gif"), 10, 10 });
    files[2] = { QStringLiteral("c.gif"), thirdWidthPx, thirdHeightPx };
    return files;
}

// --- the information line -----------------------------------------------------

struct InformationCase {
    const char *name;
    int widthPx, heightPx;
    const char *line;
};

class InformationLine : public ViewTest, public ::testing::WithParamInterface<InformationCase> { };

TEST_P(InformationLine, GivesPositionCountThenWidthAndHeightInPixels)
{
    const InformationCase &c = GetParam();
    startAt(7965, 4350);
    listFiles(QStringLiteral("/home/u/Pics"), tenFiles(c.widthPx, c.heightPx));
    press(2);
    EXPECT_EQ(form.Label1.Caption(), QString::fromUtf8(c.line));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pictures, InformationLine, ::testing::Values(
    InformationCase{"FourToThree", 640,  480,  " 3 / 10 [ 640 | 480 px]"},   // 9600 × 7200 twips
    InformationCase{"Tall",        100,  300,  " 3 / 10 [ 100 | 300 px]"},
    InformationCase{"Wide",        1920, 1080, " 3 / 10 [ 1920 | 1080 px]"},
    InformationCase{"OnePixel",    1,    1,    " 3 / 10 [ 1 | 1 px]"}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ViewTest, InformationLineFloorsSizesThatAreNotWholePixels)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), 10, 10 } });
    // A runtime at another scale can give a box of 1000 × 1000 twips.
    form.Image1.observe([](forms::Element &e, forms::Property p) {
        // The box is resized as soon as the picture is set, so the line is made from 1000 twips
        // and not from the picture's 150. At 15 twips a pixel that is 66.67, which must come out
        // as 66 and not 67.
        if (p == forms::Property::Picture) {
            e.setWidth(1000);
            e.setHeight(1000);
        }
    });
    press(0);
    EXPECT_EQ(form.Label1.Caption(), QStringLiteral(" 1 / 1 [ 66 | 66 px]"));
}

// On a scaled screen a picture at 100 % takes one device pixel per pixel: its
// box is that many logical pixels fewer, the information line still gives
// its own pixels, and a zoom is a percentage of that size.
class ScaledScreen : public ViewTest, public ::testing::WithParamInterface<double> { };

TEST_P(ScaledScreen, APictureTakesOneDevicePixelPerPixelAndTheLineGivesItsOwnPixels)
{
    const double ratio = GetParam();
    // Set before the window starts, so that the first layout already uses this scale.
    s.windows.pixelRatio = ratio;
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), 123, 77 } });
    press(0);
    // At a ratio of 1.5 the 123 pixels take 123 × 15 / 1.5 = 1230 twips. That is 82 logical
    // pixels, or 123 device pixels again.
    EXPECT_FLOAT_EQ(form.Image1.Width(), float(123 * 15 / ratio));
    EXPECT_FLOAT_EQ(form.Image1.Height(), float(77 * 15 / ratio));
    EXPECT_EQ(form.Label1.Caption(), QStringLiteral(" 1 / 1 [ 123 | 77 px]"));

    form.Combo1.setListIndex(19); // 200 %
    form.Command6_Click();
    // Converted back to device pixels: at 1.5 the doubled box is 2460 twips, and 2460 / 15 × 1.5 =
    // 246. The tolerance is a tenth of a logical pixel, so it grows with the ratio.
    EXPECT_NEAR(form.Image1.Width() / 15.0 * ratio, 246, 0.1 * ratio);
    EXPECT_NEAR(form.Image1.Height() / 15.0 * ratio, 154, 0.1 * ratio);
}

// The factor is written times 100, as x125 for 1.25, because GoogleTest allows no dot in a test's
// name.
INSTANTIATE_TEST_SUITE_P(Factors, ScaledScreen, ::testing::Values(1.0, 1.25, 1.5, 2.0),
    [](const auto &info) { return "x" + std::to_string(int(info.param * 100)); });

// --- the path line ------------------------------------------------------------

struct PathCase {
    const char *folder, *file, *line;
};

class PathLine : public ViewTest, public ::testing::WithParamInterface<PathCase> { };

TEST_P(PathLine, JoinsFolderAndNameWithOneSeparator)
{
    const PathCase &c = GetParam();
    startAt(7965, 4350);
    listFiles(QString::fromUtf8(c.folder), { { QString::fromUtf8(c.file), 10, 10 } });
    press(0);
    EXPECT_EQ(form.Label2.Caption(), QString::fromUtf8(c.line));
}

// The root folder already ends in the separator, so a plain join would give "//a.gif". The
// Cyrillic case shows that folder and name both come through with their letters and case
// unchanged.
INSTANTIATE_TEST_SUITE_P(Folders, PathLine,
    ::testing::Values(PathCase { "/home/u/Pics", "a.gif", "/home/u/Pics/a.gif" },
        PathCase { "/", "a.gif", "/a.gif" },
        PathCase { "/home/u/Фото", "Отпуск.JPG", "/home/u/Фото/Отпуск.JPG" }));

// --- the banner and the load ------------------------------------------------

TEST_F(ViewTest, BannerIsOnScreenWhileTheFileIsRead)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), 10, 10 } });
    // Both are shown first; otherwise the checks below that the load hides them would prove
    // nothing.
    form.X2.setVisible(true);
    form.Frame2.setVisible(true);
    int *refreshes = countWindowRefreshes();
    int loads = 0;
    // Runs inside load(), before the picture is looked up, so it sees the window as it stands
    // during the read. The counter is read through its pointer at that moment, not after the load.
    s.pictures.onLoad = [&](const QString &) {
        ++loads;
        EXPECT_TRUE(form.LoadX.effectivelyVisible());
        EXPECT_TRUE(form.Label4.effectivelyVisible());
        EXPECT_GE(*refreshes, 1) << "the window was not repainted before the read";
        EXPECT_FALSE(form.X2.Visible());
        EXPECT_FALSE(form.Frame2.Visible());
    };

    press(0);

    // Shows that the callback ran, and just once; without this check its expectations could be
    // skipped unnoticed.
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(form.LoadX.Visible());
}

TEST_F(ViewTest, LoadPassesTheFileSystemsOwnNameAndShowsTheNaturalSize)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"),
        { { QStringLiteral("a.gif"), 10, 10 }, { QStringLiteral("b.gif"), 40, 30 } });
    // Stretch and an offset are left over on purpose, as after zooming and scrolling, so that the
    // load has something to reset.
    form.Image1.setStretch(true);
    form.Image1.setTop(-750);

    press(1);

    EXPECT_EQ(s.pictures.loaded(), QStringList { QStringLiteral("b.gif") });
    // Compares pointers: the box must hold the very picture the loader gave, not one made from it.
    EXPECT_EQ(form.Image1.Picture(), s.pictures.pictures.value(QStringLiteral("b.gif")));
    EXPECT_FALSE(form.Image1.Stretch());
    // 40 × 15 twips, and below 30 × 15.
    EXPECT_EQ(form.Image1.Width(), 600);
    EXPECT_EQ(form.Image1.Height(), 450);
    EXPECT_EQ(form.Image1.Top(), 0);
    EXPECT_EQ(form.Combo1.ListIndex(), 9);
    EXPECT_EQ(form.Combo1.Text(), QStringLiteral("100"));
    EXPECT_TRUE(s.messages.shown.empty());
}

TEST_F(ViewTest, LoadLaysTheWindowOutForTheNewPicture)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("big.gif"), 841, 600 } });
    press(0);
    // The picture is 12615 × 9000 twips, larger than the window both ways, so both bars need a
    // range. When the picture is fitted into the window, S1 ends at 1 instead.
    EXPECT_EQ(form.S1.Max(), 12);
    EXPECT_EQ(form.S2.Max(), 12);
}

TEST_F(ViewTest, FileDeletedAfterListingKeepsThePreviousPictureAndLines)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"),
        { { QStringLiteral("a.gif"), 40, 30 }, { QStringLiteral("b.gif"), 20, 20 } });
    press(0);
    const forms::PicturePtr previous = form.Image1.Picture();
    const QString information = form.Label1.Caption();
    const QString path = form.Label2.Caption();
    // Zoom and caption are changed from what a load leaves, so that the checks can tell what the
    // failure resets from what it leaves alone.
    form.Combo1.setText(QStringLiteral("200"));
    form.Command6_Click();
    form.setCaption(QStringLiteral("earlier"));
    // Only the loader forgets the file; the list still has its entry, so the press goes through
    // and the load is what fails.
    s.pictures.remove(QStringLiteral("b.gif"));
    bool bannerWhileMessage = false;
    // Read while the message is open: the banner has to stay up until the message is closed and be
    // gone afterwards.
    s.messages.onShow = [&](const fakes::Message &) { bannerWhileMessage = form.LoadX.Visible(); };

    press(1);

    ASSERT_EQ(s.messages.shown.size(), 1u);
    // The two fixed lines, then the loader's cause.
    EXPECT_EQ(
        s.messages.shown[0].text, fileFailureText + QStringLiteral("\r\nФайл не найден: b.gif"));
    EXPECT_EQ(s.messages.shown[0].title, fileFailureTitle);
    EXPECT_TRUE(bannerWhileMessage);
    EXPECT_FALSE(form.LoadX.Visible());
    EXPECT_EQ(form.Image1.Picture(), previous);
    // Back at the top-left corner at its natural size, no layout done.
    EXPECT_FALSE(form.Image1.Stretch());
    // Back from the 1200 twips of the 200 % zoom to the natural 40 × 15, although the zoom box
    // goes on reading 200.
    EXPECT_EQ(form.Image1.Width(), 600);
    EXPECT_EQ(form.Image1.Top(), 0);
    EXPECT_EQ(form.Label1.Caption(), information);
    EXPECT_EQ(form.Label2.Caption(), path);
    EXPECT_EQ(form.Caption(), QStringLiteral("earlier"));
    EXPECT_EQ(form.Combo1.Text(), QStringLiteral("200"));
}

// Memory running out during a load is the file message with that cause;
// the viewer goes on with the previous picture.
TEST_F(ViewTest, MemoryRunningOutDuringALoadGivesTheFileMessage)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"),
        { { QStringLiteral("a.gif"), 40, 30 }, { QStringLiteral("b.gif"), 20, 20 } });
    press(0);
    const forms::PicturePtr previous = form.Image1.Picture();
    // std::bad_alloc is no forms::RuntimeError and brings no text fit for the user, so the cause
    // expected below is the viewer's own wording. The name is tested so that loading any other
    // file would still succeed.
    s.pictures.onLoad = [](const QString &name) {
        if (name == QStringLiteral("b.gif"))
            throw std::bad_alloc();
    };

    press(1);

    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown[0].text,
        fileFailureText + QStringLiteral("\r\nне хватает памяти для рисунка"));
    EXPECT_FALSE(form.LoadX.Visible());
    EXPECT_EQ(form.Image1.Picture(), previous);
}

TEST_F(ViewTest, NoCurrentFilePassesTheEmptyNameAndTakesTheFailurePath)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), 10, 10 } });
    // The condition the test rests on: listing the files selects none of them.
    ASSERT_EQ(form.File1.ListIndex(), -1);

    // Called directly, because press() would select an entry first.
    form.ShowSelectedPicture();

    // The loader is asked once all the same: the procedure does not stop early for want of a file,
    // and the message comes from the lookup that fails.
    EXPECT_EQ(s.pictures.loaded(), QStringList { QString() });
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown[0].title, fileFailureTitle);
    EXPECT_FALSE(form.LoadX.Visible());
}

// --- the caption of a .jpeg ---------------------------------------------------

struct CaptionCase {
    const char *file;
    bool minimized;
    const char *caption; // the window's caption afterwards
    // Kept apart from the final caption, since a later step of the load may replace a caption
    // taken from the file's name.
    bool setOnTheWay; // "photo"-like caption set before the layout
};

class JpegCaption : public ViewTest, public ::testing::WithParamInterface<CaptionCase> { };

TEST_P(JpegCaption, NameEndingInJpegBecomesTheCaptionWhileMinimized)
{
    const CaptionCase &c = GetParam();
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QString::fromUtf8(c.file), 10, 10 } });
    if (c.minimized)
        form.setWindowState(forms::Window::Minimized);
    form.setCaption(QStringLiteral("Lumarvo°     by Kestrin"));
    QStringList captions;
    // Watching starts after the caption above is set, so the list holds only the changes made by
    // the load.
    form.observe([&](forms::Window &w, forms::WindowProperty p) {
        if (p == forms::WindowProperty::Caption)
            captions << w.Caption();
    });

    press(0);

    EXPECT_EQ(form.Caption(), QString::fromUtf8(c.caption));
    // Only the first change tells whether the name was put there, as later ones may overwrite it.
    // The empty list is tested first because first() may not be called on it; no change at all
    // counts as not set.
    EXPECT_EQ(!captions.isEmpty() && captions.first() != QString(), c.setOnTheWay)
        << captions.join(u'|').toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, JpegCaption, ::testing::Values(
    CaptionCase{"Photo.JPEG",   false, "",                        true},
    CaptionCase{"Photo.JPEG",   true,  "photo",                   true},
    CaptionCase{"Holiday.jpeg", true,  "holiday",                 true},
    CaptionCase{"photo.jpg",    true,  "Lumarvo°     by Kestrin", false},
    CaptionCase{"photo.jpg",    false, "",                        false}));
// clang-format on

// --- fixation modes after the load --------------------------------------------

TEST_F(ViewTest, FitTagShrinksTheNewPictureAfterTheLayout)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("big.gif"), 841, 600 } });
    form.fit.setTag(QStringLiteral("1"));
    std::vector<int16_t> ranges;
    // Keeps each range the bar goes through, since the end state alone would not show that a
    // layout at the natural size came before the shrink.
    form.S1.observe([&](forms::Element &, forms::Property p) {
        if (p == forms::Property::Range)
            ranges.push_back(form.S1.Max());
    });

    press(0);

    // The layout saw the natural size first, then the shrink held the bars.
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front(), 12);
    EXPECT_EQ(ranges.back(), 1);
    EXPECT_TRUE(form.Image1.Stretch());
    // The height decides here: 4230 / 9000 = 0.47, which makes the width about 5929 twips, well
    // below the 7845 available. The width therefore gets only an upper bound, the height an exact
    // value.
    EXPECT_LE(form.Image1.Width(), 7845);
    EXPECT_EQ(form.Image1.Height(), 4230); // inside the sizing frame
    // The zoom box stays on the entry for 100 % although the picture is shown at 47 %.
    EXPECT_EQ(form.Combo1.ListIndex(), 9);
}

TEST_F(ViewTest, PercentTagPutsItsTextIntoTheZoomBoxAndAppliesIt)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), 40, 30 } });
    form.proc.setTag(QStringLiteral("150"));

    press(0);

    EXPECT_EQ(form.Combo1.Text(), QStringLiteral("150"));
    // The text is also matched to its entry in the list: 100 is entry 9, 150 is entry 14 and 200
    // is entry 19.
    EXPECT_EQ(form.Combo1.ListIndex(), 14);
    EXPECT_TRUE(form.Image1.Stretch());
    // 40 × 15 × 1.5 twips, and 30 × 15 × 1.5 below.
    EXPECT_EQ(form.Image1.Width(), 900);
    EXPECT_EQ(form.Image1.Height(), 675);
    EXPECT_FALSE(form.LoadX.Visible());
    // The line keeps the picture's own pixels; the zoomed box would have given 60 and 45.
    EXPECT_EQ(form.Label1.Caption(), QStringLiteral(" 1 / 1 [ 40 | 30 px]"));
}

TEST_F(ViewTest, BothTagsOffLeaveTheNaturalSizeAtOneHundred)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), 40, 30 } });
    // Moved off the entry for 100 % beforehand, so the load has to bring it back.
    form.Combo1.setListIndex(3);
    press(0);
    EXPECT_FALSE(form.Image1.Stretch());
    EXPECT_EQ(form.Image1.Width(), 600);
    EXPECT_EQ(form.Combo1.ListIndex(), 9);
    EXPECT_EQ(form.Combo1.Text(), QStringLiteral("100"));
}

TEST_F(ViewTest, ZoomFailureDuringALoadIsReportedOnceByTheZoom)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), 40, 30 } });
    // A number, but one the zoom refuses. The load hands it on, and the refusal happens inside the
    // zoom.
    form.proc.setTag(QStringLiteral("426"));

    press(0);

    ASSERT_EQ(s.messages.shown.size(), 1u);
    // The title tells who reported: the zoom shows its own message, and the load must not add the
    // one about the file on top.
    EXPECT_NE(s.messages.shown[0].title, fileFailureTitle);
    EXPECT_FALSE(form.LoadX.Visible());
    EXPECT_EQ(form.Label1.Caption(), QStringLiteral(" 1 / 1 [ 40 | 30 px]"));
}

TEST_F(ViewTest, TagThatIsNotANumberTakesTheFailurePath)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), 40, 30 } });
    // The file itself loads well. What fails is taking the tag as a number, and unlike a refused
    // zoom this ends in the load's own failure message.
    form.fit.setTag(QStringLiteral("да"));

    press(0);

    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown[0].title, fileFailureTitle);
    EXPECT_FALSE(form.LoadX.Visible());
    // The steps before the failing one keep their effect.
    EXPECT_EQ(form.Label1.Caption(), QStringLiteral(" 1 / 1 [ 40 | 30 px]"));
    EXPECT_EQ(form.Combo1.ListIndex(), 9);
}

// --- folder and pattern changes -------------------------------------------------

TEST_F(ViewTest, FolderOrPatternChangeShowsTheWindowIconAndKeepsTheLines)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.gif"), 40, 30 } });
    // The folder has to exist in the fake file system, which throws for a path it does not know
    // when its files are listed.
    s.files.addFolder(QStringLiteral("/q"));
    press(0);
    const QString information = form.Label1.Caption();
    const QString path = form.Label2.Caption();

    form.File1.setPath(QStringLiteral("/q"));
    EXPECT_EQ(form.Image1.Picture(), form.Icon());
    EXPECT_EQ(form.Label1.Caption(), information);
    EXPECT_EQ(form.Label2.Caption(), path);

    // Takes away the icon left by the folder change, so the next check can pass only if the
    // pattern change sets it again.
    form.Image1.setPicture(nullptr);
    form.File1.setPattern(QStringLiteral("*.gif"));
    EXPECT_EQ(form.Image1.Picture(), form.Icon());
}

} // namespace

namespace viewtest {

// In fit mode the loader learns that the picture will be shrunk into the
// window, so that it may decode only as finely as the window shows it.
TEST_F(ViewTest, FitModeAsksTheLoaderForAPictureToShowWithinTheWindow)
{
    // The frame takes 120 twips each way, leaving 7965 × 4350, which is 531 × 290 pixels.
    startAt(8085, 4470);
    listFiles(QStringLiteral("/pics"), { { QStringLiteral("a.jpg"), 6000, 4000 } });
    press(0);
    EXPECT_TRUE(s.pictures.shownWithin().empty()) << "without fit mode the picture is shown whole";

    form.fit_Click();
    press(0);
    // One size for two loads: the press before fit mode used the plain load, which records no
    // size.
    ASSERT_EQ(s.pictures.shownWithin().size(), 1u);
    EXPECT_EQ(s.pictures.shownWithin()[0], QSize(531, 290)) << "the area inside the frame";
    // The height limits the fit: 290 / 4000 is less than 531 / 6000, so the picture fills all 290
    // pixels, or 4350 twips.
    EXPECT_FLOAT_EQ(form.Image1.Height(), 4350) << "shrunk into the frame";
    // Loading to show within a size goes through load() as well, so both presses are listed; the
    // count also shows that switching fit mode on loads nothing by itself.
    EXPECT_EQ(s.pictures.loaded().size(), 2);
}

} // namespace viewtest

namespace {

using viewtest::PictureFile;
using viewtest::ViewTest;

// --- reading the next picture ahead ---------------------------------------------

enum class Action { Press, Space, BackSpace };

struct PrefetchCase {
    const char *label;
    int startAt; // the entry pressed first
    Action action; // then this
    bool fitMode;
    const char *ahead; // the file the loader is told of last, or nullptr for none
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case. Without it a failure would show the raw bytes of the struct.
void PrintTo(const PrefetchCase &c, std::ostream *os)
{
    *os << c.label;
}

class PrefetchHint : public ViewTest, public ::testing::WithParamInterface<PrefetchCase> { };

// After a load the loader hears of the file the same key would load next,
// asked for the way that load will ask for it; the load itself is unchanged.
TEST_P(PrefetchHint, NamesTheFileTheSameStepWouldLoadNext)
{
    const PrefetchCase &c = GetParam();
    startAt(8085, 4470);
    listFiles(QStringLiteral("/pics"),
        { { QStringLiteral("a.jpg"), 10, 10 }, { QStringLiteral("b.jpg"), 20, 20 },
            { QStringLiteral("c.jpg"), 30, 30 }, { QStringLiteral("d.jpg"), 40, 40 } });
    if (c.fitMode)
        form.fit_Click();
    press(c.startAt);
    // The first press leaves a hint of its own; cleared, the list holds only what the step under
    // test adds.
    s.pictures.prefetched.clear();
    if (c.action == Action::Space)
        form.HandleHotKey(vk::Space);
    else if (c.action == Action::BackSpace)
        form.HandleHotKey(vk::BackSpace);
    else
        press(c.startAt);

    if (!c.ahead) {
        // The text after << is evaluated only when the check fails, and then the list has a first
        // entry to name.
        EXPECT_TRUE(s.pictures.prefetched.empty()) << s.pictures.prefetched[0].name.toStdString();
        return;
    }
    ASSERT_EQ(s.pictures.prefetched.size(), 1u);
    EXPECT_EQ(s.pictures.prefetched[0].name, QString::fromLatin1(c.ahead));
    // Outside fit mode the next load will ask for no view size, so the hint carries an invalid
    // QSize.
    EXPECT_EQ(s.pictures.prefetched[0].shownWithin, c.fitMode ? QSize(531, 290) : QSize());
    // The hint came after the load, which went on as ever.
    EXPECT_TRUE(s.messages.shown.empty());
    EXPECT_FALSE(form.LoadX.Visible());
}

// The hint goes one step past the file just loaded, in the same direction: from entry 0 Space
// loads b.jpg and names c.jpg, from entry 3 BackSpace loads c.jpg and names b.jpg. At either end
// there is no hint, and the list does not wrap round.
INSTANTIATE_TEST_SUITE_P(Steps, PrefetchHint,
    ::testing::Values(PrefetchCase { "pressThenNext", 1, Action::Press, false, "c.jpg" },
        PrefetchCase { "spaceThenNext", 0, Action::Space, false, "c.jpg" },
        PrefetchCase { "backSpaceThenPrevious", 3, Action::BackSpace, false, "b.jpg" },
        PrefetchCase { "fitModeAsksForTheWindowsSize", 1, Action::Space, true, "d.jpg" },
        PrefetchCase { "spaceOntoTheLastNoneAfter", 2, Action::Space, false, nullptr },
        PrefetchCase { "backSpaceOntoTheFirstNoneBefore", 1, Action::BackSpace, false, nullptr },
        PrefetchCase { "pressOnTheLastNoneAfter", 3, Action::Press, false, nullptr }),
    [](const ::testing::TestParamInfo<PrefetchCase> &info) {
        return std::string(info.param.label);
    });

} // namespace
