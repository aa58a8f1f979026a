#pragma once

#include "forms/services.h"

namespace files {

// The process's current drive and folder and the folders it lists, on a
// POSIX system: the drives are "/" and the mount points of mounted volumes.
class PosixFileSystem : public forms::FileSystem {
public:
    QString currentFolder() const override;
    void setCurrentFolder(const QString &path) override;
    std::vector<forms::Drive> drives() const override;
    forms::Drive driveOf(const QString &path) const override;
    void setCurrentDrive(const QString &driveText) override;
    QString currentFolderOfDrive(const forms::Drive &drive) const override;
    std::vector<forms::FolderEntry> files(const QString &folder) const override;
    std::vector<forms::FolderEntry> folders(const QString &folder) const override;
};

} // namespace files
