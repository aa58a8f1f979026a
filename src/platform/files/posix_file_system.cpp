#include "files/posix_file_system.h"

#include "forms/runtime_error.h"

#include <QDir>

namespace files {

QString PosixFileSystem::currentFolder() const { return QDir::currentPath(); }
void PosixFileSystem::setCurrentFolder(const QString &path)
{
    if (!QDir::setCurrent(path))
        throw forms::RuntimeError(QStringLiteral("Путь не найден: ") + path);
}
std::vector<forms::Drive> PosixFileSystem::drives() const { return {{"/", "/"}}; }
forms::Drive PosixFileSystem::driveOf(const QString &) const { return {"/", "/"}; }
void PosixFileSystem::setCurrentDrive(const QString &) {}
QString PosixFileSystem::currentFolderOfDrive(const forms::Drive &) const { return currentFolder(); }
std::vector<forms::FolderEntry> PosixFileSystem::files(const QString &folder) const
{
    std::vector<forms::FolderEntry> result;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        result.push_back({name, QFile::encodeName(name), name.startsWith(u'.')});
    return result;
}
std::vector<forms::FolderEntry> PosixFileSystem::folders(const QString &folder) const
{
    std::vector<forms::FolderEntry> result;
    for (const QString &name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        result.push_back({name, QFile::encodeName(name), false});
    return result;
}

} // namespace files
