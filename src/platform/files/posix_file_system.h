#pragma once

#include "forms/services.h"

#include <QByteArray>
#include <QHash>

#include <memory>

namespace files {

// The process's current drive and folder and the folders it lists, on a
// POSIX system. Folders are read with opendir/readdir so that every name is
// listed, also one whose bytes are not valid UTF-8; a name keeps its bytes
// for opening. Paths are texts in the form forms::pathFromNativeName gives,
// so they turn back into the exact bytes.
//
// There are no drive letters: the drives are "/" and the mount points of
// mounted volumes, and the current drive is the one that holds the current
// folder. The per-drive current folder, which Windows keeps in the process,
// is kept here. (A Windows build would list the drive letters, "c:", and
// use the C runtime's _chdrive and _getdcwd instead; it is not written.)
// The listed folders are watched with inotify (QFileSystemWatcher).
class FolderWatch;
class MountTable;

class PosixFileSystem : public forms::FileSystem {
public:
    PosixFileSystem();
    ~PosixFileSystem() override;

    QString currentFolder() const override;
    void setCurrentFolder(const QString &path) override;
    std::vector<forms::Drive> drives() const override;
    forms::Drive driveOf(const QString &path) const override;
    void setCurrentDrive(const QString &driveText) override;
    QString currentFolderOfDrive(const forms::Drive &drive) const override;
    std::vector<forms::FolderEntry> files(const QString &folder) const override;
    std::vector<forms::FolderEntry> folders(const QString &folder) const override;
    bool isFolder(const QString &path) const override;
    bool currentFolderIs(const QString &path) const override;
    // Through inotify, once a QCoreApplication runs the thread's events.
    void watchFolders(const QStringList &folders, std::function<bool()> changed) override;

private:
    std::unique_ptr<FolderWatch> watch_;
    // Read again only when a mount or an unmount has changed it.
    std::unique_ptr<MountTable> mounts_;
    // The last folder made current on each drive, by the drive's root.
    QHash<QString, QString> folderOfDrive_;
};

} // namespace files
