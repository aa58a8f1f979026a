#include "app/form1.h"

#include "help/form2.h"

#include <QDir>

#include <functional>
#include <vector>

Form1::Form1(const forms::Runtime &runtime, const QString &startFolder)
    : forms::Window(runtime, QStringLiteral("Form1"))
{
    applyDesign();

    if (runtime.files)
        startLists(*runtime.files, startFolder);
    wireEvents();
}

// The lists start at the process's current drive and folder; no event
// procedure runs for that. A folder named on the command line becomes the
// current folder first, as opening it in the lists would make it. A current
// folder that has been deleted or cannot be read gives way to the home
// folder, then to the root, so that the viewer always starts.
void Form1::startLists(forms::FileSystem &files, const QString &startFolder)
{
    const std::vector<std::function<QString()>> fallbacks = {
        [] { return QDir::homePath(); },
        [] { return QStringLiteral("/"); },
    };
    auto listFrom = [&](const QString &folder) {
        Dir1.setPath(folder);
        File1.setPath(folder);
        Drive1.refresh();
        watchListedFolder();
        reportFileListOverflow();
    };
    if (!startFolder.isEmpty()) {
        try {
            files.setCurrentFolder(startFolder);
            listFrom(startFolder);
            return;
        } catch (const forms::RuntimeError &error) {
            startFolderFailure_ = error.message();
        }
    }
    try {
        listFrom(files.currentFolder());
        return;
    } catch (const forms::RuntimeError &) {
    }
    for (const auto &fallback : fallbacks) {
        try {
            const QString folder = fallback();
            files.setCurrentFolder(folder);
            listFrom(folder);
            return;
        } catch (const forms::RuntimeError &) {
        }
    }
}

Form1::~Form1()
{
    if (runtime().files)
        runtime().files->watchFolders({}, {});
}

void Form1::helpWindowClosed()
{
    form2_.reset();
}
