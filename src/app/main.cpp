// The program: the real services, the main window and the presenter.

#include "app/form1.h"
#include "files/posix_file_system.h"
#include "pictures/file_picture_loader.h"
#include "qt/presenter.h"
#include "qt/qt_services.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

bool hasDisplay()
{
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display Qt's X11 plugin would abort with a long message.
    if (!hasDisplay()) {
        std::fputs(
            "lumarvo: нет дисплея (не задан DISPLAY) / no display (DISPLAY is not set)\n", stderr);
        return 1;
    }
    // Every picture's pixels come from mmap and go back to the system when
    // the next picture replaces it; left to itself glibc raises that
    // threshold after the first large free and keeps the freed pages in its
    // heap, so stepping through a folder would hold on to more memory.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    QApplication::setApplicationName(QStringLiteral("lumarvo"));
    QApplication::setDesktopFileName(QStringLiteral("lumarvo"));
    // The program takes no arguments; Qt's own (-display, -style) still work.
    QApplication app(argc, argv);

    pictures::FilePictureLoader pictureLoader;
    files::PosixFileSystem fileSystem;
    qtui::QtMessageBox messages;
    qtui::ClockRandom random;
    qtui::QtWindowSystem windows;
    qtui::QtProgram program;
    forms::Runtime runtime;
    runtime.pictures = &pictureLoader;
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
        Form1 form(runtime);
        presenter.attach(form);
        presenter.run([&form] { form.startUp(); });
        if (!presenter.ended())
            exitCode = app.exec();
        // The windows go before the model they show.
        presenter.endProgram();
    }
    return exitCode;
}
