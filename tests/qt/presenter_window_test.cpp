// The main window as the presenter shows it: frame, size, place, element
// geometry and stacking, and model changes showing on the widgets.

#include "help/form2.h"
#include "presenter_fixture.h"
#include "qt/pixel_geometry.h"
#include "qt/qt_services.h"

#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

using forms::rgb;

forms::PicturePtr twoColourPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    return std::make_shared<const forms::Picture>(image);
}

TEST_F(PresenterTest, MainWindowIsFramelessCentredAtTheDesignSize)
{
    QWidget &w = view();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.windowType(), Qt::Window) << "a normal window with a taskbar entry";
    EXPECT_EQ(w.size(), QSize(539, 298)) << "8085 x 4470 twips";
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_NEAR(w.x() + w.width() / 2.0, screen.center().x(), 1.0);
    EXPECT_NEAR(w.y() + w.height() / 2.0, screen.center().y(), 1.0);
    // The drawing area starts inside the 4-pixel sizing frame.
    EXPECT_EQ(area().geometry(), QRect(4, 4, 531, 290));
    // The icon comes right after the first frame.
    for (int i = 0; i < 200 && w.windowIcon().isNull(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_GE(w.windowIcon().availableSizes().size(), 3) << "every size of the icon file";
}

// Maximized, the window has its sizing frame outside the screen: the drawing
// area covers the whole window, and the layout's outer size is the window's
// with the frame on every side. Restored, frame and normal size come back.
TEST_F(PresenterTest, AMaximizedWindowHasItsFrameOutsideTheScreen)
{
    QWidget &w = view();
    presenter->run([this] { form->Command4_Click(); });
    const QSize screen = w.screen()->availableGeometry().size();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return w.size() == screen && area().geometry() == w.rect();
    })) << "window "
        << w.width() << " x " << w.height() << ", drawing area at " << area().geometry().x();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Width() == (screen.width() + 8) * 15.0; }))
        << form->Width();
    EXPECT_EQ(form->clientSize(), QSizeF(screen.width() * 15.0, screen.height() * 15.0));

    presenter->run([this] { form->Command4_Click(); });
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return w.size() == QSize(539, 298) && area().geometry() == QRect(4, 4, 531, 290);
    })) << w.width()
        << " x " << w.height() << ", drawing area at " << area().geometry().x();
    EXPECT_EQ(form->Width(), 8085);
    EXPECT_EQ(form->Height(), 4470);
}

TEST_F(PresenterTest, ElementsSitAtTheirPixelPlaces)
{
    // 60 twips = 4 pixels; 2040 wide: right edge floor(2100 / 15) = 140.
    form->Image3.move(60, 60, 2040, 9960);
    EXPECT_EQ(widget(form->Image3).geometry(), QRect(4, 4, 136, 664));
    // Off the pixel grid: left floor(1862.5 / 15) = 124, right floor(6227.5 / 15) = 415.
    form->X13.setLeft(1862.5);
    EXPECT_EQ(widget(form->X13).geometry().left(), 124);
    EXPECT_EQ(widget(form->X13).geometry().right() + 1, 415);
    // Inside a frame the place is relative to the frame.
    form->Label5.move(120, 360, 1935, 255);
    EXPECT_EQ(widget(form->Label5).geometry(), QRect(8, 24, 129, 17));
    EXPECT_EQ(widget(form->Label5).parentWidget(), &widget(form->X2));
}

TEST_F(PresenterTest, StackingFollowsTheModel)
{
    EXPECT_GT(stackIndex(widget(form->Image3)), stackIndex(widget(form->Image1)));
    EXPECT_GT(stackIndex(widget(form->Image2)), stackIndex(widget(form->Image1)));
    EXPECT_GT(stackIndex(widget(form->Image1)), stackIndex(widget(form->X13)));
    EXPECT_GT(stackIndex(widget(form->Line1)), stackIndex(widget(form->Image3)));
    for (const forms::Element *hotSpot : { &form->CloseX, &form->Razv, &form->Sver })
        EXPECT_GT(stackIndex(widget(*hotSpot)), stackIndex(widget(form->x11)))
            << hotSpot->name().toStdString();
    EXPECT_GT(stackIndex(widget(form->x11)), stackIndex(widget(form->Polosa)));
    // Frames over every lightweight element; X2 over Frame2 over LoadX.
    EXPECT_GT(stackIndex(widget(form->s13)), stackIndex(widget(form->Line3)));
    EXPECT_GT(stackIndex(widget(form->X2)), stackIndex(widget(form->Frame2)));
    EXPECT_GT(stackIndex(widget(form->Frame2)), stackIndex(widget(form->LoadX)));
}

TEST_F(PresenterTest, ModelChangesShowOnTheWidgets)
{
    form->setCaption(QStringLiteral("Заголовок"));
    EXPECT_EQ(view().windowTitle(), QStringLiteral("Заголовок"));

    EXPECT_TRUE(widget(form->X13).isVisible());
    form->X13.setVisible(false);
    EXPECT_FALSE(widget(form->X13).isVisible());
    form->X2.setVisible(true);
    EXPECT_TRUE(widget(form->File1).isVisible()) << "a shown frame shows its content";

    form->Command1.setCaption(QStringLiteral("Папка"));
    EXPECT_EQ(static_cast<QPushButton &>(widget(form->Command1)).text(), QStringLiteral("Папка"));
}

TEST_F(PresenterTest, BackColourFillsTheBareDrawingArea)
{
    form->X13.setVisible(false);
    form->setBackColor(rgb(10, 20, 30));
    const QImage shot = area().grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(300, 270)), QColor(10, 20, 30));
    EXPECT_EQ(QColor(shot.pixel(200, 30)), QColor(10, 20, 30));
}

// An element with a designed back colour shows exactly that colour, with no
// gradient of the widget style, on a point of its face clear of its text.
struct FaceCase {
    const char *element;
    QColor colour;
    double x, y; // the point, as a fraction of the widget's size

    friend void PrintTo(const FaceCase &c, std::ostream *os)
    {
        *os << c.element << " at " << c.x << ", " << c.y;
    }
};

class DesignedBackColour : public PresenterTest, public ::testing::WithParamInterface<FaceCase> { };

TEST_P(DesignedBackColour, ShowsExactlyOnTheFace)
{
    const FaceCase &c = GetParam();
    presenter->run([this] {
        form->X2.setVisible(true);
        form->Frame1.setVisible(true);
    });
    QApplication::processEvents();
    const forms::Element *e = form->find(QString::fromLatin1(c.element));
    ASSERT_NE(e, nullptr);
    QWidget &w = widget(*e);
    const QImage face = w.grab().toImage();
    const QPoint p(int(c.x * face.width()), int(c.y * face.height()));
    EXPECT_EQ(QColor(face.pixel(p)).name().toStdString(), c.colour.name().toStdString())
        << "at " << p.x() << ", " << p.y() << " of " << face.width() << " × " << face.height();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(FilePanel, DesignedBackColour, ::testing::Values(
    FaceCase{"Command1", QColor(255, 255, 0),   0.95, 0.5},  // right of the caption
    FaceCase{"Command1", QColor(255, 255, 0),   0.5,  0.2},  // above it
    FaceCase{"Drive1",   QColor(192, 192, 255), 0.8,  0.5},  // between the drive and the button
    FaceCase{"Drive1",   QColor(192, 192, 255), 0.05, 0.2},
    FaceCase{"Dir1",     QColor(255, 255, 192), 0.9,  0.9},
    FaceCase{"File1",    QColor(255, 255, 128), 0.9,  0.9},
    FaceCase{"Label5",   QColor(255, 192, 128), 0.97, 0.5}),
    [](const auto &info) { return std::string(info.param.element) + "_" + std::to_string(info.index); });
// clang-format on

TEST_F(PresenterTest, PictureBoxPaintsItsPictureNaturalOrStretched)
{
    form->X13.setVisible(false);
    form->Image1.move(0, 0, 960, 780);
    form->Image1.setPicture(twoColourPicture(8, 4));
    QImage shot = widget(form->Image1).grab().toImage();
    EXPECT_EQ(shot.size(), QSize(8, 4)) << "the box took the natural size";
    EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(6, 2)), QColor(0, 0, 255));

    form->Image1.setStretch(true);
    form->Image1.setWidth(80 * 15);
    form->Image1.setHeight(40 * 15);
    shot = widget(form->Image1).grab().toImage();
    EXPECT_EQ(shot.size(), QSize(80, 40));
    EXPECT_EQ(QColor(shot.pixel(10, 20)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(70, 20)), QColor(0, 0, 255));
}

// A picture decoded at a reduced scale (fit mode) and shown larger than its
// reduced pixels is never decoded by a paint: its reduced pixels stand in,
// scaled, until the model has the loader decode it in full.
TEST_F(PresenterTest, APaintNeverDecodesAReducedPictureInFull)
{
    form->X13.setVisible(false);
    int fullDecodes = 0;
    QImage reduced(20, 10, QImage::Format_RGB32);
    reduced.fill(Qt::red);
    auto picture = std::make_shared<const forms::Picture>(reduced, QSize(160, 80), [&] {
        ++fullDecodes;
        QImage full(160, 80, QImage::Format_RGB32);
        full.fill(Qt::blue);
        return full;
    });
    form->Image1.setStretch(true);
    form->Image1.move(0, 0, 20 * 15, 10 * 15);
    form->Image1.setPicture(picture);
    QImage shot = widget(form->Image1).grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(Qt::red));

    form->Image1.setStretch(false); // the natural size again: 160 x 80
    shot = widget(form->Image1).grab().toImage();
    EXPECT_EQ(fullDecodes, 0) << "decoded in a paint";
    EXPECT_EQ(shot.size(), QSize(160, 80));
    EXPECT_EQ(QColor(shot.pixel(100, 50)), QColor(Qt::red)) << "the reduced pixels stand in";

    presenter->run([this] { form->decodeInFullWhereShownLarger(); });
    EXPECT_EQ(fullDecodes, 1);
    EXPECT_FALSE(form->Image1.Picture()->reduced());
    EXPECT_EQ(form->Image1.Picture()->naturalSize(), QSize(160, 80));
    EXPECT_EQ(QColor(widget(form->Image1).grab().toImage().pixel(100, 50)), QColor(Qt::blue));
    presenter->run([this] { form->decodeInFullWhereShownLarger(); });
    EXPECT_EQ(fullDecodes, 1) << "decoded once";
    EXPECT_FALSE(form->LoadX.Visible());
}

// A picture zoomed far past the window keeps a scaled copy of what the
// window shows only, and a pan shows the part it moved to.
TEST_F(PresenterTest, AZoomedPictureKeepsAWindowSizedScaledCopy)
{
    form->X13.setVisible(false);
    // Left half red, right half blue; 1600 x 800, shown at 2400 x 1200.
    form->Image1.setPicture(twoColourPicture(1600, 800));
    form->Image1.setStretch(true);
    form->Image1.move(0, 0, 2400 * 15, 1200 * 15);
    view().repaint();
    auto &box = static_cast<qtui::PictureWidget &>(widget(form->Image1));
    const QSize window = area().size();
    const QSize copy = box.scaledCopySize();
    EXPECT_FALSE(copy.isEmpty());
    EXPECT_LE(copy.width(), window.width());
    EXPECT_LE(copy.height(), window.height());
    EXPECT_EQ(QColor(area().grab().toImage().pixel(100, 100)), QColor(255, 0, 0));

    // Panned so that the right half is under the window.
    form->Image1.setLeft(-1800 * 15);
    view().repaint();
    EXPECT_EQ(QColor(area().grab().toImage().pixel(100, 100)), QColor(0, 0, 255));
    EXPECT_LE(box.scaledCopySize().width(), window.width());
}

// Started with a picture: its load runs after the first paint and shows the
// loading banner, which is built on its own; the file panel's lists and the
// toolbar wait until the picture has been painted, then come in Tab order.
TEST(PresenterStart, HiddenFramesWaitForThePictureShownFirst)
{
    fakes::Services services;
    Form1 form(services.runtime);
    qtui::Presenter presenter(services.runtime);
    presenter.attach(form);
    presenter.run([&form] { form.startUp(); });
    QWidget &view = *presenter.widgetFor(form);

    int listsDuringTheLoad = -1;
    bool loaded = false;
    presenter.afterFirstPaint([&] {
        form.LoadX.setVisible(true);
        listsDuringTheLoad = int(view.findChildren<QListView *>().size());
        form.Image1.setPicture(
            std::make_shared<const forms::Picture>(QImage(8, 8, QImage::Format_RGB32)));
        form.LoadX.setVisible(false);
        loaded = true;
    });
    for (int i = 0; i < 200 && !(loaded && !view.findChildren<QListView *>().isEmpty()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(listsDuringTheLoad, 0) << "the file panel was built before the picture was shown";
    EXPECT_FALSE(view.findChildren<QListView *>().isEmpty()) << "the file panel came after it";

    // Tab still runs through the file panel in design order: folder list
    // before file list, as when everything is built at once.
    form.X2.setVisible(true);
    QWidget *folders = presenter.widgetFor(form.Dir1);
    QWidget *files = presenter.widgetFor(form.File1);
    ASSERT_TRUE(folders && files);
    QWidget *w = folders;
    int steps = 0;
    while (w != files && steps < 50) {
        w = w->nextInFocusChain();
        ++steps;
    }
    EXPECT_EQ(w, files) << "the file list follows the folder list in the Tab chain";
    presenter.endProgram();
}

// Started with a picture decoded while the window came up: it is shown
// before the first paint. One larger than the window shows the frames of the
// hidden scroll bars, which are built on their own (nothing in them can take
// the focus); the file panel and the toolbar still wait for the first paint.
TEST(PresenterStart, APictureShownBeforeTheFirstPaintLeavesThePanelsForLater)
{
    fakes::Services services;
    Form1 form(services.runtime);
    qtui::Presenter presenter(services.runtime);
    presenter.attach(form);
    presenter.run([&form] { form.startUp(); });
    QWidget &view = *presenter.widgetFor(form);
    presenter.run([&form] {
        form.LoadX.setVisible(true);
        form.Image1.setPicture(twoColourPicture(2400, 1200));
        form.Form_Resize();
        form.LoadX.setVisible(false);
    });
    ASSERT_TRUE(form.s13.Visible() && form.s23.Visible());
    const auto built = [&view](const char *name) {
        return view.findChild<QWidget *>(QString::fromLatin1(name)) != nullptr;
    };
    EXPECT_TRUE(built("s13") && built("S1") && built("s23") && built("S2"));
    EXPECT_TRUE(built("Label4")) << "the banner";
    for (const char *late : { "X2", "File1", "Dir1", "Frame2", "Label1", "Combo1" })
        EXPECT_FALSE(built(late)) << late << " was built before the first paint";

    for (int i = 0; i < 200 && !built("File1"); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    for (const char *late : { "X2", "File1", "Dir1", "Frame2", "Label1", "Combo1" })
        EXPECT_TRUE(built(late)) << late << " is not there after the first paint";
    presenter.endProgram();
}

TEST_F(PresenterTest, TransparentLabelLetsWhatLiesBelowShowThrough)
{
    form->Frame2.setVisible(true);
    form->Label3.setCaption(QString());
    const QPoint p = widget(form->Label3).geometry().center();
    const QImage withLabel = widget(form->Frame2).grab().toImage();
    form->Label3.setVisible(false);
    const QImage withoutLabel = widget(form->Frame2).grab().toImage();
    EXPECT_EQ(withLabel.pixel(p), withoutLabel.pixel(p));

    // An opaque label paints its back colour.
    form->Label3.setVisible(true);
    form->Label3.setTransparent(false);
    form->Label3.setBackColor(forms::rgb(1, 2, 3));
    EXPECT_EQ(QColor(widget(form->Frame2).grab().toImage().pixel(p)), QColor(1, 2, 3));
}

// --- the help window ------------------------------------------------------------

class HelpWindowPresenter : public PresenterTest {
protected:
    void SetUp() override
    {
        services.runtime.windows = &windows;
        PresenterTest::SetUp();
        windows.setPresenter(presenter.get());
    }
    qtui::QtWindowSystem windows;
};

TEST_F(HelpWindowPresenter, ShowsAToolWindowAndSurvivesItsCloseButton)
{
    form->Spravka_Click();
    ASSERT_NE(form->helpWindow(), nullptr);
    QPointer<QWidget> help = presenter->widgetFor(*form->helpWindow());
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowType(), Qt::Tool) << "no taskbar entry";
    EXPECT_FALSE(help->windowFlags() & Qt::FramelessWindowHint) << "it has a title bar";
    EXPECT_EQ(help->windowTitle(), form->helpWindow()->Caption());
    const QSizeF client = form->helpWindow()->clientSize();
    EXPECT_EQ(help->size(), QSize(qtui::toPixels(client.width()), qtui::toPixels(client.height())));

    // The close button unloads it: the model window goes, the widget follows.
    help->close();
    EXPECT_EQ(form->helpWindow(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(help) << "the widget is deleted";

    form->Spravka_Click();
    ASSERT_NE(form->helpWindow(), nullptr);
    QWidget *again = presenter->widgetFor(*form->helpWindow());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
}

TEST_F(HelpWindowPresenter, TheHelpButtonBringsItBackFromAMinimize)
{
    form->Spravka_Click();
    ASSERT_NE(form->helpWindow(), nullptr);
    QWidget *help = presenter->widgetFor(*form->helpWindow());
    help->showMinimized(); // as the window manager does it
    QApplication::processEvents();
    ASSERT_EQ(form->helpWindow()->WindowState(), forms::Window::Minimized);

    presenter->run([this] { form->Spravka_Click(); });
    QApplication::processEvents();

    EXPECT_FALSE(help->isMinimized());
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(form->helpWindow()->WindowState(), forms::Window::Normal);
}

TEST_F(HelpWindowPresenter, AClickOnTheHelpWindowHidesIt)
{
    form->Spravka_Click();
    ASSERT_NE(form->helpWindow(), nullptr);
    auto &helpView = *static_cast<qtui::WindowView *>(presenter->widgetFor(*form->helpWindow()));
    QWidget &helpArea = *helpView.drawingArea();
    QTest::mouseClick(
        &helpArea, Qt::LeftButton, {}, QPoint(helpArea.width() - 3, helpArea.height() / 2));
    EXPECT_FALSE(form->helpWindow()->shown());
    EXPECT_FALSE(helpView.isVisible());
}

} // namespace
