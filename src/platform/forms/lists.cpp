#include "lists.h"

#include "runtime_error.h"
#include "window.h"

#include <QStringList>

#include <algorithm>

namespace forms {

namespace {

[[noreturn]] void invalidPropertyValue()
{
    throw RuntimeError(QStringLiteral("Недопустимое значение свойства"));
}

FileSystem &fileSystemOf(const Element &e)
{
    FileSystem *files = e.window().runtime().files;
    if (!files)
        throw RuntimeError(QStringLiteral("Файловая система недоступна"));
    return *files;
}

// Case-insensitive wildcard match of * and ? over a whole name.
bool wildcardMatch(QStringView name, QStringView pattern)
{
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()
            && (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

QStringList splitPattern(const QString &pattern)
{
    QStringList parts = pattern.split(u';', Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

bool matchesAny(const QString &name, const QStringList &patterns)
{
    return std::any_of(patterns.begin(), patterns.end(),
        [&](const QString &p) { return wildcardMatch(name, p); });
}

} // namespace

bool matchesPattern(const QString &name, const QString &pattern)
{
    return matchesAny(name, splitPattern(pattern));
}

// --- DriveList --------------------------------------------------------------

void DriveList::refresh()
{
    FileSystem &files = fileSystemOf(*this);
    drives_ = files.drives();
    drive_ = files.driveOf(files.currentFolder()).text;
    notify(Property::Items);
}

void DriveList::setDrive(const QString &text)
{
    FileSystem &files = fileSystemOf(*this);
    auto listed = std::find_if(drives_.begin(), drives_.end(),
        [&](const forms::Drive &d) { return d.text.compare(text, Qt::CaseInsensitive) == 0; });
    QString chosen;
    if (listed != drives_.end()) {
        chosen = listed->text;
    } else {
        // A path stands for the drive that holds it.
        const forms::Drive holder = files.driveOf(text);
        auto known = std::find_if(drives_.begin(), drives_.end(),
            [&](const forms::Drive &d) { return d.text == holder.text; });
        if (holder.text.isEmpty() || known == drives_.end())
            throw RuntimeError(QStringLiteral("Устройство недоступно"));
        chosen = holder.text;
    }
    if (chosen == drive_)
        return;
    drive_ = chosen;
    notify(Property::ListIndex);
    if (Change)
        Change();
}

int16_t DriveList::ListIndex() const
{
    for (size_t i = 0; i < drives_.size(); ++i) {
        if (drives_[i].text == drive_)
            return int16_t(i);
    }
    return -1;
}

// --- DirList ----------------------------------------------------------------

void DirList::setPath(const QString &pathOrDrive)
{
    FileSystem &files = fileSystemOf(*this);
    QString path = pathOrDrive;
    for (const forms::Drive &d : files.drives()) {
        if (d.text.compare(pathOrDrive, Qt::CaseInsensitive) == 0) {
            path = files.currentFolderOfDrive(d);
            break;
        }
    }
    if (path == path_ && !entries_.empty())
        return;
    read(path);
    if (Change)
        Change();
}

void DirList::read(const QString &path)
{
    FileSystem &files = fileSystemOf(*this);
    std::vector<FolderEntry> subfolders = files.folders(path);
    std::vector<DirEntry> rows;

    // Ancestors from the drive's root down, then the folder itself.
    const forms::Drive drive = files.driveOf(path);
    const QString root = drive.rootPath.isEmpty() ? QStringLiteral("/") : drive.rootPath;
    rows.push_back({root, root, 0, true});
    if (path != root && path.startsWith(root)) {
        QString walked = root;
        int depth = 1;
        for (const QString &part : path.mid(root.size()).split(u'/', Qt::SkipEmptyParts)) {
            walked = walked.endsWith(u'/') ? walked + part : walked + u'/' + part;
            rows.push_back({part, walked, depth++, true});
        }
    }
    const int depth = rows.back().depth + 1;
    std::sort(subfolders.begin(), subfolders.end(), [](const FolderEntry &a, const FolderEntry &b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    const QString prefix = path.endsWith(u'/') ? path : path + u'/';
    for (const FolderEntry &f : subfolders)
        rows.push_back({f.text, prefix + f.text, depth, false});

    path_ = path;
    entries_ = std::move(rows);
    notify(Property::Items);
}

// --- FileList ---------------------------------------------------------------

void FileList::setPath(const QString &path)
{
    read(path);
    if (PathChange)
        PathChange();
}

void FileList::setPattern(const QString &pattern)
{
    pattern_ = pattern;
    if (!path_.isEmpty())
        read(path_);
    if (PatternChange)
        PatternChange();
}

void FileList::reread()
{
    if (!path_.isEmpty())
        read(path_);
}

void FileList::read(const QString &path)
{
    std::vector<FolderEntry> all = fileSystemOf(*this).files(path);
    const QStringList patterns = splitPattern(pattern_);
    std::vector<FolderEntry> kept;
    kept.reserve(all.size());
    for (FolderEntry &entry : all) {
        if ((hidden_ || !entry.hidden) && matchesAny(entry.text, patterns))
            kept.push_back(std::move(entry));
    }
    std::sort(kept.begin(), kept.end(), [](const FolderEntry &a, const FolderEntry &b) {
        const int c = a.text.compare(b.text, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.nativeName < b.nativeName;
    });
    truncated_ = kept.size() > size_t(maxEntries);
    if (truncated_)
        kept.resize(maxEntries);
    path_ = path;
    entries_ = std::move(kept);
    listIndex_ = -1;
    notify(Property::Items);
}

void FileList::setListIndex(int16_t index)
{
    if (index < -1 || index >= ListCount())
        invalidPropertyValue();
    listIndex_ = index;
    notify(Property::ListIndex);
}

QString FileList::List(int index) const
{
    if (index < 0 || size_t(index) >= entries_.size())
        invalidPropertyValue();
    return entries_[size_t(index)].text;
}

QString FileList::FileName() const
{
    return listIndex_ >= 0 ? entries_[size_t(listIndex_)].text : QString();
}

QByteArray FileList::nativeFileName() const
{
    return listIndex_ >= 0 ? entries_[size_t(listIndex_)].nativeName : QByteArray();
}

void FileList::press(int index, const MouseArgs &args)
{
    if (index >= 0 && index < ListCount())
        setListIndex(int16_t(index));
    if (MouseDown)
        MouseDown(args);
}

} // namespace forms
