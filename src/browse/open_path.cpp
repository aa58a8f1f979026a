// A file or folder that comes from outside the lists: named on the command
// line or dropped on the window. Its folder is listed as if the user had
// opened it, and a file is then shown as if pressed in the file list (a
// folder shows its first picture).

#include "app/form1.h"

#include <algorithm>

namespace {

bool isRegularFile(const forms::FileSystem &files, const QString &folder, const QByteArray &name)
{
    try {
        const std::vector<forms::FolderEntry> entries = files.files(folder);
        return std::any_of(entries.begin(), entries.end(),
            [&name](const forms::FolderEntry &entry) { return entry.nativeName == name; });
    } catch (const forms::RuntimeError &) {
        return false; // the folder cannot be read any more: nor can the file
    }
}

} // namespace

void Form1::showStartPicture(const app::StartPlace &place)
{
    if (!place.showsFile()) {
        // A folder given that could not be opened: the lists show another
        // one, and the user is told why. A folder opened shows its first
        // picture, once the lists are there.
        if (!startFolderFailure_.isEmpty()) {
            runtime().messages->exclamation(startFolderFailure_
                    + QStringLiteral("\r\nОткрыта папка ") + forms::readablePath(File1.Path()),
                QStringLiteral("Ошибка !"));
        } else if (!place.folder.isEmpty() && File1.Path() == place.folder) {
            showFirstPicture();
        }
        return;
    }
    // The lists could not go to the file's folder (it is not there, or
    // cannot be read): the file cannot be shown either, and a file of the
    // same name in the folder listed instead is not the one asked for.
    if (place.folder.isEmpty() || File1.Path() != place.folder) {
        showFileFailure(startFolderFailure_);
        return;
    }
    showPictureNamed(place);
}

void Form1::showFirstPicture()
{
    if (File1.ListCount() == 0)
        return;
    File1.setListIndex(0);
    ShowSelectedPicture();
    prefetchNeighbour(1);
}

void Form1::showPictureNamed(const app::StartPlace &place)
{
    const QByteArray nativeName = forms::nativeNameFromPath(place.fileName);
    const int16_t index = File1.indexOf(nativeName);
    if (index >= 0) {
        File1.setListIndex(index);
        ShowSelectedPicture();
        // Space is the likely next step, as after a press in the file list.
        prefetchNeighbour(1);
        return;
    }
    // A file whose name the list's pattern leaves out (a JPEG named .jfif
    // or .jpe, or with no extension, as file managers offer it) is shown
    // when its content is a picture. The list holds no entry for it, so
    // none is current and Space goes on from the list's start. Anything
    // but a regular file (a pipe, a folder, nothing) is never opened.
    if (!isRegularFile(*runtime().files, File1.Path(), nativeName)) {
        showFileFailure(QStringLiteral("«%1»: это не обычный файл, или его нет")
                            .arg(forms::readableName(nativeName)));
        return;
    }
    File1.setListIndex(-1);
    showPictureFile(nativeName, forms::readableName(nativeName));
}

void Form1::openDroppedPath(const QString &absolutePath)
{
    forms::FileSystem &files = *runtime().files;
    const app::StartPlace place = app::placeOfPath(absolutePath, files);
    try {
        // Through the folder list (Dir1_Change makes it current and refills
        // the file list), then the drive list follows to the folder's drive.
        // The folder already listed is read again, as opening it again would.
        if (Dir1.Path() == place.folder)
            Dir1_Change();
        else
            Dir1.setPath(place.folder);
        if (Drive1.Drive() != files.driveOf(place.folder).text)
            Drive1.setDrive(place.folder);
    } catch (const forms::RuntimeError &error) {
        // A file whose folder cannot be opened cannot be shown: the file
        // message, with the folder's failure as its cause. A folder that
        // cannot be opened is reported as the failure it is.
        if (!place.showsFile())
            throw;
        showFileFailure(error.message());
        return;
    }
    if (place.showsFile())
        showPictureNamed(place);
    else
        showFirstPicture();
}
