/*
 * Lists one kind of entry in a folder and turns errno values into Russian messages. The listing
 * walks the directory stream, sorts each entry into file, folder or other, and keeps those of the
 * wanted kind in the order readdir gives them. A failure to open the folder or to read on from it
 * throws, so a caller never gets a partial list.
 */
#include "files/folder_reader.h"

#include "forms/lists.h"
#include "forms/runtime_error.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace files {

QString folderErrorMessage(const QString &folder, int error)
{
    const QString shown = forms::readablePath(folder);
    switch (error) {
    case ENOENT:
        return QStringLiteral("Папка не найдена: %1").arg(shown);
    case EACCES:
    case EPERM:
        return QStringLiteral("Нет доступа к папке: %1").arg(shown);
    case ENOTDIR:
        return QStringLiteral("Это не папка: %1").arg(shown);
    case ELOOP:
        return QStringLiteral("Папка недоступна: символические ссылки ведут по кругу: %1")
            .arg(shown);
    case ENOMEDIUM:
    case ENODEV:
    case ENXIO:
        return QStringLiteral("Устройство не готово: %1").arg(shown);
    default:
        return QStringLiteral("Не удалось прочитать папку %1 (ошибка %2)").arg(shown).arg(error);
    }
}

namespace {

struct DirCloser {
    void operator()(DIR *d) const { closedir(d); }
};

enum class Kind { File, Folder, Other };

Kind kindOf(int folderFd, const dirent &entry)
{
    switch (entry.d_type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
        return Kind::Folder;
    case DT_LNK:
    case DT_UNKNOWN: {
        // Follows the link; a dangling link or a loop (ELOOP) fails and is
        // simply not listed.
        struct stat st;
        // The name is resolved against the open folder's descriptor, so no full path has to be
        // joined and the process's current folder plays no part.
        if (fstatat(folderFd, entry.d_name, &st, 0) != 0)
            return Kind::Other;
        if (S_ISREG(st.st_mode))
            return Kind::File;
        if (S_ISDIR(st.st_mode))
            return Kind::Folder;
        return Kind::Other;
    }
    default:
        // Pipes, sockets and devices: opening one as a picture could block.
        return Kind::Other;
    }
}

} // namespace

std::vector<forms::FolderEntry> readFolder(const QString &folder, EntryKind wanted)
{
    const QByteArray nativeFolder = forms::nativeNameFromPath(folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(nativeFolder.constData()));
    if (!dir)
        throw forms::RuntimeError(folderErrorMessage(folder, errno));
    // The descriptor belongs to the directory stream and is closed with it by DirCloser; closing
    // it here as well would close it twice.
    const int fd = dirfd(dir.get());
    const Kind kept = wanted == EntryKind::Files ? Kind::File : Kind::Folder;

    std::vector<forms::FolderEntry> entries;
    for (;;) {
        // A null from readdir means either the end or an error, and only errno tells them apart.
        // It is cleared on every round because a failed fstatat in kindOf, as for a dangling link,
        // leaves it set.
        errno = 0;
        const dirent *entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                throw forms::RuntimeError(folderErrorMessage(folder, errno));
            break;
        }
        const QByteArrayView name(entry->d_name);
        // These two are folders themselves and would otherwise pass the kind test when folders are
        // wanted.
        if (name == "." || name == "..")
            continue;
        if (kindOf(fd, *entry) != kept)
            continue;
        // The name is copied because the view points into the entry, which the next readdir may
        // overwrite. The raw bytes go beside the readable text, and the last value is true for a
        // leading dot.
        entries.push_back({ forms::readableName(name), name.toByteArray(), name.startsWith('.') });
    }
    return entries;
}

} // namespace files
