// The program: the command line, the real services, the main window and the
// presenter.

#include "app/command_line.h"
#include "app/form1.h"
#include "files/posix_file_system.h"
#include "imaging/colour_conversion.h"
#include "pictures/loading/decode_deadline.h"
#include "pictures/loading/prefetching_loader.h"
#include "qt/display_profile.h"
#include "qt/drawing_parts.h"
#include "qt/presenter.h"
#include "qt/qt_services.h"
#include "qt/waiting_picture_loader.h"
#include "qt/window_system_failure.h"

#include <QApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

bool hasDisplay(const app::CommandLine &commandLine)
{
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM"))
        return true;
    // -platform offscreen, -display :1 (or --platform=..., as Qt takes them)
    for (const QByteArray &argument : commandLine.qtArguments) {
        if (!argument.startsWith('-'))
            continue;
        const QByteArray name = argument.mid(argument.startsWith("--") ? 2 : 1).split('=').front();
        if (name == "platform" || name == "display")
            return true;
    }
    return false;
}

// How long the window waits for the picture given to be decoded before it
// shows: about what a picture of two or three megapixels, or a small
// metafile, takes on a busy machine, so that a large one shows the start
// window (and then the banner) without a delay anyone would notice.
constexpr std::chrono::milliseconds startPictureWait(30);

} // namespace

int main(int argc, char **argv)
{
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const app::CommandLine commandLine = app::parseCommandLine(arguments);
    switch (commandLine.action) {
    case app::CommandLine::Action::ShowHelp:
        print(stdout, app::usageText());
        return 0;
    case app::CommandLine::Action::ShowVersion:
        print(stdout, app::versionText());
        return 0;
    case app::CommandLine::Action::Refuse:
        print(stderr, commandLine.error + u'\n');
        return commandLine.exitCode();
    case app::CommandLine::Action::Run:
        break;
    }
    for (const QString &notice : commandLine.notices)
        print(stderr, notice + u'\n');

    // Without a display Qt's X11 plugin would abort with a long message.
    if (!hasDisplay(commandLine)) {
        std::fputs(
            "lumarvo: нет дисплея (не задан DISPLAY) / no display (DISPLAY is not set)\n", stderr);
        return 1;
    }
    // Every picture's pixels come from mmap and go back to the system when
    // the next picture replaces it; left to itself glibc raises that
    // threshold after the first large free and keeps the freed pages in its
    // heap, so stepping through a folder would hold on to more memory.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    files::PosixFileSystem fileSystem;
    // The folder to start in and the picture to show there are known from
    // here on, before the window system is reached.
    const app::StartPlace startPlace = app::startPlace(commandLine, fileSystem);

    // The colours pictures are shown in: sRGB until the display's profile
    // has been read, once the toolkit has reached the display.
    const auto displayColours = std::make_shared<pictures::DisplayColours>();
    pictures::PrefetchingPictureLoader pictureLoader(
        pictures::PrefetchingPictureLoader::defaultBudgetBytes(), displayColours);
    // LUMARVO_NO_PREFETCH=1: every picture is read when it is asked for (the
    // benchmark measures both ways).
    pictureLoader.setEnabled(!qEnvironmentVariableIntValue("LUMARVO_NO_PREFETCH"));
    // The picture given is read while Qt comes up and decoded while the
    // window does; the model loads it by its bare name once its folder is
    // listed. Qt takes the first thread that asks for its thread data as
    // its main thread: this one asks before the worker starts.
    if (startPlace.showsFile()) {
        QThread::currentThread();
        pictureLoader.holdDecoding();
        pictureLoader.prefetchPath(forms::nativeNameFromPath(startPlace.filePath()),
            forms::nativeNameFromPath(startPlace.fileName), QSize());
    }

    QApplication::setApplicationName(QStringLiteral("lumarvo"));
    QApplication::setDesktopFileName(QStringLiteral("lumarvo"));
    // Qt's Wayland plugin is only recommended: without it, the window opens
    // through X11 (XWayland on a Wayland desktop) where there is an X server.
    QByteArrayList qtOptions = commandLine.qtArguments;
    qtui::openThroughX11WithoutWaylandPlugin(qtOptions);
    // Qt sees only its own options; the path stays out of its reach (a file
    // named "-style" after "--" is a file).
    std::vector<QByteArray> qtArguments { QByteArray(argv[0]) };
    for (const QByteArray &argument : qtOptions)
        qtArguments.push_back(argument);
    std::vector<char *> qtArgv;
    for (QByteArray &argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArguments.size());
    // A display that cannot be reached or a platform plugin that is missing
    // ends the program with one line instead of Qt's abort.
    qtui::WindowSystemFailureGuard failureGuard(qtOptions);
    QApplication app(qtArgc, qtArgv.data());
    // Goes before the application: a picture box's drawing still running
    // then ends the program without being waited for.
    const qtui::EndWithoutWaitingForDrawings drawingsAtTheEnd;
    failureGuard.connected();
    // Pictures with a colour profile are shown in the display's colours.
    displayColours->setProfile(qtui::displayColourProfile());
    // The picture read ahead is decoded from here on, into those colours.
    pictureLoader.releaseDecoding();

    // Pictures decode on a worker thread; the window stays responsive.
    qtui::WaitingPictureLoader waitingLoader(
        pictureLoader, pictures::decodeTimeLimit + std::chrono::seconds(1));
    qtui::QtMessageBox messages;
    qtui::ClockRandom random;
    qtui::QtWindowSystem windows;
    qtui::QtProgram program;
    forms::Runtime runtime;
    runtime.pictures = &waitingLoader;
    runtime.messages = &messages;
    runtime.files = &fileSystem;
    runtime.random = &random;
    runtime.windows = &windows;
    runtime.program = &program;

    qtui::Presenter presenter(runtime);
    messages.setPresenter(&presenter);
    windows.setPresenter(&presenter);
    program.setPresenter(&presenter);

    int exitCode = 0;
    {
        Form1 form(runtime, startPlace.folder);
        presenter.attach(form);
        // The picture given decodes while the window is made; one of a few
        // megapixels is given a moment more before the window shows (as
        // long as a viewer that decodes before it shows its window takes),
        // so that the window's first frame can hold it.
        if (startPlace.showsFile())
            pictureLoader.waitForPrefetch(startPictureWait);
        presenter.run([&form] { form.startUp(); });
        // The picture given (or the first of the folder given) comes after
        // the start-up sequence; so does the word on a folder given that
        // could not be opened. A picture decoded by now is in the window's
        // first frame; anything else comes once the window has been seen,
        // under the banner while it loads.
        if (startPlace.showsFile() || !startPlace.folder.isEmpty()) {
            const auto show = [&form, &startPlace] { form.showStartPicture(startPlace); };
            if (startPlace.showsFile()
                && pictureLoader.hasAtHand(forms::nativeNameFromPath(startPlace.fileName), QSize()))
                presenter.run(show);
            else
                presenter.afterFirstPaint(show);
        }
        if (!presenter.ended())
            exitCode = app.exec();
        // The windows go before the model they show.
        presenter.endProgram();
    }
    // A picture still being read ahead is not waited for: its worker was
    // told to stop, but may be inside Qt's image code, which the exit
    // handlers take down. The program keeps nothing and writes nothing.
    if (pictureLoader.workerRunning()) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
