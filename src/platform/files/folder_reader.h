#pragma once

#include "forms/services.h"

#include <QString>

#include <vector>

namespace files {

enum class EntryKind { Files, Folders };

// The regular files or the folders in a folder, "." and ".." left out, read
// with opendir/readdir. The kind comes from the directory entry itself; only
// a symbolic link, or an entry of unknown kind, costs a stat (following the
// link, so a link to a folder is a folder). A link that leads nowhere or
// round in a loop is left out. A folder that has gone or cannot be read is
// a forms::RuntimeError naming it.
std::vector<forms::FolderEntry> readFolder(const QString &folder, EntryKind kind);

// The Russian message for a folder that could not be opened, by errno.
QString folderErrorMessage(const QString &folder, int error);

} // namespace files
