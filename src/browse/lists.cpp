// The drive, folder and file lists and the process's current drive and
// folder, kept in step: pictures are loaded by bare name from the current
// folder, so it must always be the folder the file list shows.

#include "app/form1.h"

namespace {

const QString missingDriveTitle
    = QStringLiteral("Супер Критическая Ошибка - можно идти и вешаться !");
const QString fileListOverflowTitle = QStringLiteral("Внимание !");

} // namespace

// A folder opened in the folder list: it becomes current first, then the
// file list reads it.
void Form1::Dir1_Change()
{
    forms::FileSystem &files = *runtime().files;
    files.setCurrentFolder(Dir1.Path());
    try {
        File1.setPath(Dir1.Path());
        watchListedFolder();
        reportFileListOverflow();
    } catch (...) {
        // The file list still shows its old folder; so must the process.
        // The folder list goes back by itself when this fails.
        try {
            files.setCurrentFolder(File1.Path());
        } catch (const forms::RuntimeError &) {
        }
        throw;
    }
}

// A drive picked in the drive list: the folder list moves to that drive's
// current folder (which runs Dir1_Change), then the drive becomes current.
// A drive that is not there is reported and the drive list set back to the
// drive the folder list is on.
void Form1::Drive1_Change()
{
    try {
        Dir1.setPath(Drive1.Drive());
        runtime().files->setCurrentDrive(Drive1.Drive());
    } catch (const forms::RuntimeError &) {
        runtime().messages->exclamation(
            QStringLiteral("Диск ") + Drive1.Drive().toUpper() + QStringLiteral("\r\nотсутствует."),
            missingDriveTitle);
        Drive1.setDrive(Dir1.Path());
    }
}

// The listed folder is watched: what is copied in, deleted or renamed there
// shows in the lists within a fraction of a second.
void Form1::watchListedFolder()
{
    forms::FileSystem &files = *runtime().files;
    QStringList folders { File1.Path() };
    if (Dir1.Path() != File1.Path())
        folders << Dir1.Path();
    folders.removeAll(QString());
    files.watchFolders(folders, [this] { return listedFolderChanged(); });
}

// The listed folder changed on disk: both lists read it again. The picture
// shown stays shown and its entry current (kept in the list while shown
// when its file has gone), and the information line's position and count
// follow the list. A folder that cannot be read any more leaves the lists
// as they were. During a load (or its message) the change waits.
bool Form1::listedFolderChanged()
{
    if (LoadX.Visible())
        return false;
    const bool linesFollowList = informationLineDescribesListedFolder();
    try {
        Dir1.refresh();
    } catch (const forms::RuntimeError &) {
    }
    try {
        File1.refresh();
    } catch (const forms::RuntimeError &) {
    }
    if (linesFollowList)
        followListInInformationLine();
    // A folder made again in its place is watched anew.
    watchListedFolder();
    return true;
}

// The list keeps the first 32767 names in its order; the rest are named by
// their count only.
void Form1::reportFileListOverflow()
{
    if (!File1.truncated())
        return;
    runtime().messages->exclamation(QStringLiteral("В папке больше рисунков, чем вмещает список\r\n"
                                                   "Показаны первые %1, не показаны ещё %2.")
                                        .arg(File1.ListCount())
                                        .arg(File1.omittedCount()),
        fileListOverflowTitle);
}
