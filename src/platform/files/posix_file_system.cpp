#include "files/posix_file_system.h"

#include "files/folder_reader.h"
#include "files/folder_watch.h"
#include "files/mount_table.h"
#include "forms/lists.h"
#include "forms/runtime_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

bool isFolderPath(const QString &path)
{
    struct stat st;
    return stat(forms::nativeNameFromPath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The slash is added before comparing so that "/mnt/usb2" does not count as inside "/mnt/usb". The
// root "/" already ends in one and is used as it is.
bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

// The rest of an open file, from where its descriptor is.
QByteArray readToTheEnd(int fd)
{
    QByteArray content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        content.append(buffer, got);
    }
    return content;
}

constexpr const char *mountInfoPath = "/proc/self/mountinfo";

// An exact match wins over one that differs only in case. The result points into the vector passed
// in, so it is valid only while that vector lives unchanged; null means no match.
const forms::Drive *findDrive(const std::vector<forms::Drive> &drives, const QString &text)
{
    auto found = std::find_if(
        drives.begin(), drives.end(), [&](const forms::Drive &d) { return d.text == text; });
    if (found == drives.end()) {
        found = std::find_if(drives.begin(), drives.end(),
            [&](const forms::Drive &d) { return d.text.compare(text, Qt::CaseInsensitive) == 0; });
    }
    return found == drives.end() ? nullptr : &*found;
}

} // namespace

// The mount table's drives, before the look at whether each can be reached.
// A look at the drives is cheap while the mounts stay as they were: the
// kernel writes the table out anew for each read, but a descriptor of it
// reports a mount or an unmount since the last look as a priority event to
// poll(2), so it is read again only then (a step in the lists looks at the
// drives several times: the drive of the folder left, of the one entered,
// the drive list's own).
class MountTable {
public:
    ~MountTable()
    {
        if (fd_ >= 0)
            close(fd_);
    }

    std::vector<forms::Drive> drives()
    {
        const std::lock_guard lock(mutex_);
        if (fd_ < 0) {
            fd_ = open(mountInfoPath, O_RDONLY | O_CLOEXEC);
            if (fd_ < 0)
                return drivesFromMounts({}); // the root alone
            read_ = false;
        }
        pollfd changes { fd_, POLLPRI, 0 };
        const bool changed = poll(&changes, 1, 0) != 0;
        if (read_ && !changed)
            return drives_;
        if (lseek(fd_, 0, SEEK_SET) != 0) {
            close(fd_);
            fd_ = -1;
            read_ = false;
            return drivesFromMounts({});
        }
        drives_ = drivesFromMounts(parseMountInfo(readToTheEnd(fd_)));
        read_ = true;
        return drives_;
    }

private:
    std::mutex mutex_;
    int fd_ = -1;
    bool read_ = false; // drives_ is the table as read since the last change
    std::vector<forms::Drive> drives_;
};

PosixFileSystem::PosixFileSystem()
    : mounts_(std::make_unique<MountTable>())
{
}
PosixFileSystem::~PosixFileSystem() = default;

void PosixFileSystem::watchFolders(const QStringList &folders, std::function<bool()> changed)
{
    // Without an event loop there is nothing to report the changes.
    if (!watch_ && (folders.isEmpty() || !QCoreApplication::instance()))
        return;
    if (!watch_)
        watch_ = std::make_unique<FolderWatch>(folderChangeInterval);
    QStringList native;
    for (const QString &folder : folders)
        native << QFile::decodeName(forms::nativeNameFromPath(folder));
    watch_->watch(native, std::move(changed));
}

QString PosixFileSystem::currentFolder() const
{
    QByteArray buffer(4096, Qt::Uninitialized);
    // ERANGE means the path does not fit, so the buffer doubles, 4096 to 8192 and so on, until it
    // does.
    while (!getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE)
            throw forms::RuntimeError(
                QStringLiteral("Текущая папка больше не существует (ошибка %1)").arg(errno));
        buffer.resize(buffer.size() * 2);
    }
    // The view is made from the pointer alone, so it ends at the terminating zero and leaves out
    // the unused rest of the buffer.
    return forms::pathFromNativeName(QByteArrayView(buffer.constData()));
}

bool PosixFileSystem::currentFolderIs(const QString &path) const
{
    struct stat current;
    struct stat there;
    if (stat(".", &current) != 0 || stat(forms::nativeNameFromPath(path).constData(), &there) != 0)
        return false;
    // Device and inode together identify a folder, so two spellings of it, for example one through
    // a symbolic link, compare as equal.
    return current.st_dev == there.st_dev && current.st_ino == there.st_ino;
}

void PosixFileSystem::setCurrentFolder(const QString &path)
{
    // The folder being left stays the current folder of its drive.
    try {
        // This has to come before chdir, after which the old folder can no longer be asked for. If
        // it has been removed there is nothing to remember, and the move goes ahead.
        const QString leaving = currentFolder();
        folderOfDrive_.insert(driveOf(leaving).rootPath, leaving);
    } catch (const forms::RuntimeError &) {
    }
    if (chdir(forms::nativeNameFromPath(path).constData()) != 0)
        throw forms::RuntimeError(folderErrorMessage(path, errno));
    // An absolute path is remembered as the caller spelled it, so a link keeps its own name where
    // getcwd would give the link's target. A relative path has to be asked for after the move.
    const QString now = QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : currentFolder();
    folderOfDrive_.insert(driveOf(now).rootPath, now);
}

std::vector<forms::Drive> PosixFileSystem::drives() const
{
    std::vector<forms::Drive> drives = mounts_->drives();
    // A file bind-mounted over another (as containers do with /etc/hosts) is
    // no drive; nor is a mount point that cannot be reached any more.
    drives.erase(std::remove_if(drives.begin() + 1, drives.end(),
                     [](const forms::Drive &d) { return !isFolderPath(d.rootPath); }),
        drives.end());
    return drives;
}

forms::Drive PosixFileSystem::driveOf(const QString &path) const
{
    forms::Drive holder;
    for (const forms::Drive &d : drives()) {
        // The longest root wins: "/mnt/usb/x" is inside both "/" (1 character) and "/mnt/usb" (8),
        // and gets the latter. A relative path is inside none and gives a default Drive.
        if (isInside(path, d.rootPath) && d.rootPath.size() > holder.rootPath.size())
            holder = d;
    }
    return holder;
}

void PosixFileSystem::setCurrentDrive(const QString &driveText)
{
    // The list is held in a local because findDrive returns a pointer into it.
    const std::vector<forms::Drive> all = drives();
    const forms::Drive *drive = findDrive(all, driveText);
    if (!drive)
        throw forms::RuntimeError(QStringLiteral("Устройство недоступно: ") + driveText);
    struct stat st;
    if (stat(forms::nativeNameFromPath(drive->rootPath).constData(), &st) != 0)
        throw forms::RuntimeError(folderErrorMessage(drive->rootPath, errno));

    // As changing the drive on Windows: the process moves to the folder last
    // current on that drive, unless it is on that drive already.
    QString current;
    try {
        current = currentFolder();
    } catch (const forms::RuntimeError &) {
    }
    // An empty text means the current folder could not be found, and then the move is made in any
    // case. On the same drive nothing moves.
    if (current.isEmpty() || driveOf(current).rootPath != drive->rootPath)
        setCurrentFolder(currentFolderOfDrive(*drive));
}

QString PosixFileSystem::currentFolderOfDrive(const forms::Drive &drive) const
{
    // A drive with no remembered folder starts at its root.
    QString folder = folderOfDrive_.value(drive.rootPath, drive.rootPath);
    try {
        // The drive that holds the process's current folder: that folder.
        const QString current = currentFolder();
        if (driveOf(current).rootPath == drive.rootPath)
            folder = current;
    } catch (const forms::RuntimeError &) {
    }
    // A folder removed since it was current gives way to the nearest one
    // above it that is still there, as far up as the drive's root.
    while (folder != drive.rootPath && isInside(folder, drive.rootPath) && !isFolderPath(folder))
        folder = QDir::cleanPath(folder + QStringLiteral("/.."));
    // The result is at or below the drive's root by its text, whatever was remembered.
    return isInside(folder, drive.rootPath) ? folder : drive.rootPath;
}

std::vector<forms::FolderEntry> PosixFileSystem::files(const QString &folder) const
{
    return readFolder(folder, EntryKind::Files);
}

std::vector<forms::FolderEntry> PosixFileSystem::folders(const QString &folder) const
{
    return readFolder(folder, EntryKind::Folders);
}

bool PosixFileSystem::isFolder(const QString &path) const
{
    return isFolderPath(path);
}

} // namespace files
