// Files dropped on the main window from a file manager, and the call that
// waits for the window's first paint.

#include "presenter_fixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QUrl>

namespace {

class PresenterDrops : public PresenterTest {
protected:
    void SetUp() override
    {
        // The fakes are filled before the base class starts the form, so that start-up already
        // finds them.
        services.files.addFile(QStringLiteral("/pics/a.bmp"));
        services.files.addFile(QStringLiteral("/pics/b.gif"));
        services.pictures.add(QStringLiteral("b.gif"), 20, 10);
        PresenterTest::SetUp();
    }

    // Offers the data to the window as a drag over its middle would; whether
    // the window takes it.
    bool offered(const QMimeData &data)
    {
        const QPoint middle = view().rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts from refused, so that an acceptance read below was set while the event was
        // delivered.
        enter.setAccepted(false);
        QApplication::sendEvent(&view(), &enter);
        return enter.isAccepted();
    }
    // Sends the drop without asking first whether the drag was accepted, so a test can also drop
    // what the window refused.
    void drop(const QMimeData &data)
    {
        QDropEvent event(
            QPointF(view().rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &event);
    }
    // The caller keeps the data: the events hold only a pointer to it, so it must outlive the
    // sends.
    static std::unique_ptr<QMimeData> urls(const QList<QUrl> &list)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(list);
        return data;
    }
};

TEST_F(PresenterDrops, ADroppedFileIsListedInItsFolderAndShown)
{
    const auto data = urls({ QUrl::fromLocalFile(QStringLiteral("/pics/b.gif")),
        QUrl::fromLocalFile(QStringLiteral("/pics/a.bmp")) });
    EXPECT_TRUE(view().acceptDrops());
    ASSERT_TRUE(offered(*data));
    drop(*data);
    // Lets work queued by the drop run before the results are read.
    QApplication::processEvents();
    EXPECT_EQ(form->File1.Path(), QStringLiteral("/pics"));
    EXPECT_EQ(form->File1.FileName(), QStringLiteral("b.gif")) << "the first file dropped";
    EXPECT_EQ(services.pictures.loaded(), QStringList { QStringLiteral("b.gif") });
}

// The text is the path of an existing fake file and the link ends in the same name, so a known
// name alone must not be enough. Each is dropped even after the refusal, because the drop itself
// must change nothing either.
TEST_F(PresenterDrops, OtherDropsAreRefusedAndChangeNothing)
{
    QMimeData text;
    text.setText(QStringLiteral("/pics/b.gif"));
    const auto web = urls({ QUrl(QStringLiteral("https://example.org/b.gif")) });
    for (const QMimeData *data : std::vector<const QMimeData *> { &text, web.get() }) {
        EXPECT_FALSE(offered(*data));
        drop(*data);
    }
    QApplication::processEvents();
    EXPECT_NE(form->File1.Path(), QStringLiteral("/pics"));
    EXPECT_TRUE(services.pictures.loaded().isEmpty());
}

// Builds its own form and presenter, because the shared fixture has already started the form when
// a test body begins.
TEST(PresenterFirstPaint, ACallWaitsForTheWindowToBePainted)
{
    fakes::Services services;
    Form1 form(services.runtime);
    qtui::Presenter presenter(services.runtime);
    presenter.attach(form);
    bool ran = false;
    presenter.afterFirstPaint([&] { ran = true; });
    QApplication::processEvents();
    EXPECT_FALSE(ran) << "the window is not shown yet";

    presenter.run([&] { form.startUp(); });
    QElapsedTimer clock;
    clock.start();
    // Ends as soon as the call has run; a paint that does not come costs about ten seconds, not a
    // hang.
    while (!ran && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(ran);

    bool again = false;
    presenter.afterFirstPaint([&] { again = true; });
    EXPECT_FALSE(again) << "queued, not run inside the call";
    QApplication::processEvents();
    EXPECT_TRUE(again);
}

} // namespace
