// A picture loads on a worker thread while the window stays responsive: F4
// ends the program during the load, other input waits and is handled after
// it in order, and a load past the time limit is refused with the usual
// message.

#include "presenter_fixture.h"

#include "forms/virtual_keys.h"
#include "qt/qt_services.h"
#include "qt/waiting_picture_loader.h"

#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The fake loader's load blocks, on its worker thread, until released.
class WaitingLoaderTest : public PresenterTest {
protected:
    void SetUp() override
    {
        PresenterTest::SetUp();
        services.files.addFolder(QStringLiteral("/p"));
        services.files.addFile(QStringLiteral("/p/a.jpg"));
        services.files.addFile(QStringLiteral("/p/b.jpg"));
        services.pictures.add(QStringLiteral("a.jpg"), 64, 48);
        services.pictures.add(QStringLiteral("b.jpg"), 64, 48);
        form->File1.setPath(QStringLiteral("/p"));
        form->File1.setListIndex(0);
        services.pictures.onLoad = [this](const QString &) {
            entered = true;
            while (!released)
                std::this_thread::sleep_for(1ms);
        };
    }
    void TearDown() override
    {
        released = true;
        // The worker must be done before its loader goes.
        for (int i = 0; loader && loader->busy() && i < 10000; ++i)
            std::this_thread::sleep_for(1ms);
        loader.reset();
        PresenterTest::TearDown();
    }

    void useLoader(std::chrono::milliseconds limit)
    {
        loader = std::make_unique<qtui::WaitingPictureLoader>(services.pictures, limit);
        services.runtime.pictures = loader.get();
    }

    // Runs `then` on the UI thread once the worker has entered the load.
    void whileLoading(std::function<void()> then)
    {
        auto *poll = new QTimer(presenter.get());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, then] {
            if (!entered)
                return;
            poll->stop();
            poll->deleteLater();
            then();
        });
        poll->start(1);
    }

    void pressKey(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&view(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(&view(), &release);
    }

    QWindow *window() const { return view().windowHandle(); }

    // More files after a.jpg and b.jpg, in the list's order.
    void addFiles(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            services.files.addFile(QStringLiteral("/p/") + QLatin1String(name));
            services.pictures.add(QLatin1String(name), 64, 48);
        }
        form->File1.setPath(QStringLiteral("/p"));
        form->File1.setListIndex(0);
    }

    // Lets the event loop deliver what was held, as it does once the event
    // that started the load has returned to it.
    static void deliverHeldInput()
    {
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    std::atomic<bool> entered = false;
    std::atomic<bool> released = false;
    std::unique_ptr<qtui::WaitingPictureLoader> loader;
};

TEST_F(WaitingLoaderTest, AFinishedLoadShowsThePicture)
{
    useLoader(30s);
    released = true;
    presenter->run([this] { form->ShowSelectedPicture(); });
    ASSERT_EQ(services.pictures.loaded().size(), 1);
    EXPECT_TRUE(services.messages.shown.empty());
    EXPECT_EQ(form->Image1.Picture(), services.pictures.pictures.value(QStringLiteral("a.jpg")));
    EXPECT_FALSE(form->LoadX.Visible());
}

// A picture decoded ahead is handed out on the UI thread itself: no worker,
// no wait.
TEST_F(WaitingLoaderTest, APictureAtHandLoadsOnTheCallingThread)
{
    useLoader(30s);
    released = true;
    std::thread::id loadedOn;
    services.pictures.onLoad
        = [&loadedOn](const QString &) { loadedOn = std::this_thread::get_id(); };
    services.pictures.atHand = true;
    presenter->run([this] { form->ShowSelectedPicture(); });
    EXPECT_EQ(loadedOn, std::this_thread::get_id());
    EXPECT_FALSE(loader->busy());
    EXPECT_EQ(form->Image1.Picture(), services.pictures.pictures.value(QStringLiteral("a.jpg")));

    services.pictures.atHand = false;
    presenter->run([this] { form->ShowSelectedPicture(); });
    EXPECT_NE(loadedOn, std::this_thread::get_id()) << "anything else loads on the worker";
}

TEST_F(WaitingLoaderTest, F4DuringALoadEndsTheProgramWithoutWaitingForIt)
{
    qtui::QtProgram program;
    program.setPresenter(presenter.get());
    services.runtime.program = &program;
    useLoader(30s);
    whileLoading([this] { pressKey(Qt::Key_F4); });

    const auto start = std::chrono::steady_clock::now();
    presenter->run([this] { form->ShowSelectedPicture(); });
    EXPECT_TRUE(presenter->ended());
    EXPECT_TRUE(loader->busy()) << "the load was not waited for";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

// Input that comes during a load waits for it, and is then handled in the
// order it came, each event to the end before the next: two Spaces load two
// more pictures, one after the other, and Escape then minimizes.
TEST_F(WaitingLoaderTest, InputDuringALoadIsHandledInOrderAfterIt)
{
    addFiles({ "c.jpg", "d.jpg" });
    useLoader(30s);
    std::size_t loadedWhenMinimized = 0;
    form->observe([&](forms::Window &, forms::WindowProperty p) {
        if (p == forms::WindowProperty::WindowState
            && form->WindowState() == forms::Window::Minimized)
            loadedWhenMinimized = services.pictures.loaded().size();
    });
    bool timerRan = false;
    whileLoading([&] {
        timerRan = true; // the UI thread runs events during the load
        // Apart in time, as a person types: the same press twice at the
        // same time is the window system repeating itself.
        for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Space, Qt::Key_Escape }) {
            QTest::keyClick(window(), key);
            std::this_thread::sleep_for(2ms);
        }
        released = true;
    });
    presenter->run([this] { form->ShowSelectedPicture(); });
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(services.pictures.loaded(), QStringList { QStringLiteral("a.jpg") })
        << "input reached the model during the load";
    EXPECT_NE(form->WindowState(), forms::Window::Minimized);

    deliverHeldInput();
    EXPECT_EQ(services.pictures.loaded(),
        QStringList({ QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg") }));
    EXPECT_EQ(form->File1.ListIndex(), 2);
    EXPECT_EQ(form->Image1.Picture(), services.pictures.pictures.value(QStringLiteral("c.jpg")));
    EXPECT_EQ(loadedWhenMinimized, 3u) << "Escape came last, after both loads";
    EXPECT_FALSE(presenter->ended());
}

// A load that fails ends in the message box: a key typed during the load
// waits until the box is closed (the load's key press is handled to the
// end first), while the box itself takes the keys typed at it.
TEST_F(WaitingLoaderTest, InputHeldDuringAFailedLoadWaitsForItsMessageBox)
{
    qtui::QtMessageBox box;
    box.setPresenter(presenter.get());
    services.runtime.messages = &box;
    useLoader(30s);
    services.pictures.remove(QStringLiteral("a.jpg"));
    whileLoading([&] {
        QTest::keyClick(window(), Qt::Key_Space);
        released = true;
    });
    int loadsWhileTheBoxWasUp = -1;
    auto *watch = new QTimer(presenter.get());
    QObject::connect(watch, &QTimer::timeout, watch, [&, watch] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        watch->stop();
        loadsWhileTheBoxWasUp = int(services.pictures.loaded().size());
        dialog->reject();
    });
    watch->start(5);
    // From within the event loop, as every key press is handled.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        presenter->run([this] { form->ShowSelectedPicture(); });
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(loadsWhileTheBoxWasUp, 1) << "the held Space was handled while the box was up";
    deliverHeldInput();
    EXPECT_EQ(services.pictures.loaded(),
        QStringList({ QStringLiteral("a.jpg"), QStringLiteral("b.jpg") }));
    services.runtime.messages = &services.messages;
}

// A key held down during a load repeats: its first press counts, the
// repeats that came meanwhile do not each load another picture.
TEST_F(WaitingLoaderTest, AKeyRepeatingDuringALoadCountsOnce)
{
    addFiles({ "c.jpg", "d.jpg" });
    useLoader(30s);
    whileLoading([&] {
        qt_handleKeyEvent(window(), QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" "));
        for (int i = 0; i < 3; ++i) {
            qt_handleKeyEvent(
                window(), QEvent::KeyRelease, Qt::Key_Space, {}, QStringLiteral(" "), true);
            qt_handleKeyEvent(
                window(), QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" "), true);
        }
        qt_handleKeyEvent(window(), QEvent::KeyRelease, Qt::Key_Space, {}, QStringLiteral(" "));
        released = true;
    });
    presenter->run([this] { form->ShowSelectedPicture(); });
    deliverHeldInput();
    EXPECT_EQ(services.pictures.loaded(),
        QStringList({ QStringLiteral("a.jpg"), QStringLiteral("b.jpg") }));
}

// A press on the picture during a load (it moves the window) acts after it.
TEST_F(WaitingLoaderTest, AMousePressDuringALoadActsAfterIt)
{
    useLoader(30s);
    form->X13.setVisible(false);
    services.pictures.add(QStringLiteral("a.jpg"), 400, 300);
    // Away from the hot strip at the left edge, on the picture loaded.
    const QPoint onPicture = area().mapTo(&view(), inside(form->Image1, 200, 150));
    whileLoading([&] {
        QTest::mousePress(window(), Qt::LeftButton, {}, onPicture);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, onPicture);
        released = true;
    });
    presenter->run([this] { form->ShowSelectedPicture(); });
    EXPECT_EQ(services.windows.moves, 0);
    deliverHeldInput();
    EXPECT_EQ(services.windows.moves, 1);
}

// A press on the file list loads its picture and hides the panel; the
// press's release comes during the load. Qt gives every pointer move to
// the pressed widget until the window has seen that release: afterwards the
// moves must reach the elements under the pointer again, not the hidden list.
TEST_F(WaitingLoaderTest, AfterAPressOnTheFileListMovesReachTheHotStripAgain)
{
    useLoader(30s);
    presenter->run([this] { form->X2.setVisible(true); });
    auto &list = static_cast<QListView &>(widget(form->File1));
    QApplication::processEvents(); // the list lays its rows out
    QWindow *window = view().windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint onRow
        = list.viewport()->mapTo(&view(), list.visualRect(list.model()->index(1, 0)).center());
    const QPoint onStrip = area().mapTo(&view(), inside(form->Image3, 4, 150));

    whileLoading([&] {
        QTest::mouseRelease(window, Qt::LeftButton, {}, onRow);
        released = true;
    });
    // Through the window, as the window system delivers it.
    QTest::mousePress(window, Qt::LeftButton, {}, onRow);
    ASSERT_EQ(services.pictures.loaded().size(), 1);
    EXPECT_EQ(form->Image1.Picture(), services.pictures.pictures.value(QStringLiteral("b.jpg")));
    ASSERT_FALSE(form->X2.Visible()) << "the load hides the file panel";

    QTest::mouseMove(window, onStrip);
    EXPECT_TRUE(form->X2.Visible()) << "the move over the hot strip did not open the file panel";
}

TEST_F(WaitingLoaderTest, ALoadPastTheLimitIsRefusedAndTheNextWaitsForIt)
{
    useLoader(300ms);
    presenter->run([this] { form->ShowSelectedPicture(); });
    ASSERT_EQ(services.messages.shown.size(), 1u);
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Ошибка !"));
    EXPECT_FALSE(form->LoadX.Visible());
    EXPECT_TRUE(loader->busy());

    // The given-up load ends; the next one waits for it, then runs.
    QTimer::singleShot(0, presenter.get(), [this] {
        EXPECT_EQ(services.pictures.loaded().size(), 1) << "started before the first had ended";
        released = true;
    });
    presenter->run([this] { form->ShowSelectedPicture(); });
    EXPECT_EQ(services.messages.shown.size(), 1u) << "the second load was refused too";
    EXPECT_EQ(services.pictures.loaded().size(), 2);
    EXPECT_EQ(form->Image1.Picture(), services.pictures.pictures.value(QStringLiteral("a.jpg")));
}

// The full decode of a picture first decoded reduced is a load like any
// other: on the worker, with the banner up, F4 ending the program during it.
TEST_F(WaitingLoaderTest, AFullDecodeRunsOnTheWorkerAndF4EndsTheProgramDuringIt)
{
    qtui::QtProgram program;
    program.setPresenter(presenter.get());
    services.runtime.program = &program;
    useLoader(30s);
    std::atomic<bool> onUiThread = true;
    const std::thread::id uiThread = std::this_thread::get_id();
    QImage reduced(20, 10, QImage::Format_RGB32);
    reduced.fill(Qt::red);
    form->Image1.setStretch(true);
    form->Image1.move(0, 0, 20 * 15, 10 * 15);
    form->Image1.setPicture(std::make_shared<const forms::Picture>(reduced, QSize(160, 80), [&] {
        onUiThread = std::this_thread::get_id() == uiThread;
        entered = true;
        while (!released)
            std::this_thread::sleep_for(1ms);
        return QImage(160, 80, QImage::Format_RGB32);
    }));
    bool bannerUp = false;
    whileLoading([&] {
        bannerUp = form->LoadX.Visible() && widget(form->LoadX).isVisible();
        pressKey(Qt::Key_F4);
    });
    presenter->run([this] { form->dispatchKeyDown(vk::F5, 0); });
    EXPECT_FALSE(onUiThread);
    EXPECT_TRUE(bannerUp);
    EXPECT_TRUE(presenter->ended());
    EXPECT_TRUE(loader->busy()) << "the decode was not waited for";
}

// In fit mode the shown picture was decoded at a reduced scale. The load of
// the next one first puts it back to its natural size, and the window paints
// during the load: its reduced pixels stand in then, and only when it stays
// (the load failed) is it decoded in full.
TEST_F(WaitingLoaderTest, ThePictureAboutToBeReplacedIsNotDecodedInFullDuringTheLoad)
{
    useLoader(30s);
    form->X13.setVisible(false);
    std::atomic<int> fullDecodes = 0;
    QImage reduced(20, 10, QImage::Format_RGB32);
    reduced.fill(Qt::red);
    form->Image1.setStretch(true);
    form->Image1.move(0, 0, 20 * 15, 10 * 15);
    form->Image1.setPicture(std::make_shared<const forms::Picture>(reduced, QSize(160, 80), [&] {
        ++fullDecodes;
        QImage full(160, 80, QImage::Format_RGB32);
        full.fill(Qt::blue);
        return full;
    }));
    view().repaint();
    ASSERT_EQ(fullDecodes, 0);

    int decodesDuringTheLoad = -1;
    whileLoading([&] {
        view().repaint(); // the old picture, now at its natural size
        decodesDuringTheLoad = fullDecodes;
        released = true;
    });
    // The current entry, a.jpg, cannot be loaded any more: the old picture stays.
    services.pictures.remove(QStringLiteral("a.jpg"));
    presenter->run([this] { form->ShowSelectedPicture(); });
    EXPECT_EQ(decodesDuringTheLoad, 0);
    ASSERT_EQ(services.messages.shown.size(), 1u);
    view().repaint();
    EXPECT_EQ(fullDecodes, 1) << "the picture that stays is shown in full";
    EXPECT_EQ(QColor(widget(form->Image1).grab().toImage().pixel(100, 50)), QColor(Qt::blue));
}

} // namespace
