#pragma once

#include "element.h"
#include "services.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace forms {

// The drive list: the drives the file system offers; Drive names the chosen
// one. Setting it raises Change; a drive that is not there is a RuntimeError.
// A path is taken as the drive that holds it.
class DriveList : public Element {
public:
    DriveList(Window &window, QString name)
        : Element(window, std::move(name), ElementKind::DriveList)
    {
    }

    // Reads the drives again and starts at the process's current drive.
    void refresh();
    const std::vector<forms::Drive> &drives() const { return drives_; }
    const QString &Drive() const { return drive_; }
    void setDrive(const QString &textOrPath);
    int16_t ListIndex() const;

    std::function<void()> Change;

private:
    std::vector<forms::Drive>::const_iterator find(const QString &text) const;

    std::vector<forms::Drive> drives_;
    QString drive_;
};

// One row of the folder list: the current folder's ancestors from the root
// down, the current folder itself, then its subfolders.
struct DirEntry {
    QString text; // shown: bytes that are not UTF-8 appear as U+FFFD
    QString path; // for setPath: the exact folder (see pathFromNativeName)
    int depth = 0;
    bool open = false; // an ancestor or the current folder
};

// The folder list. Path is the folder shown; it also takes a drive text (that
// drive's current folder). Setting a new Path re-reads the folder and raises
// Change; a folder that has gone or cannot be read is a RuntimeError and
// leaves the list as it was. When Change fails, the list goes back to the
// folder it showed before, so it never shows a folder the others did not
// follow.
class DirList : public Element {
public:
    DirList(Window &window, QString name)
        : Element(window, std::move(name), ElementKind::DirList)
    {
    }

    const QString &Path() const { return path_; }
    void setPath(const QString &pathOrDrive);
    const std::vector<DirEntry> &entries() const { return entries_; }
    // Reads the folder shown again (subfolders made or removed since), with
    // no Change: the same folder stays shown. One that cannot be read any
    // more is a RuntimeError and leaves the list as it was.
    void refresh();

    std::function<void()> Change;

private:
    QString resolve(const QString &pathOrDrive) const;
    std::vector<DirEntry> read(const QString &path) const;

    QString path_;
    std::vector<DirEntry> entries_;
};

// The file list: the regular files of Path that match Pattern (";"-joined
// wildcards, matched without regard to case), hidden ones too while Hidden
// is on, sorted without regard to case. Its 16-bit ListCount and ListIndex
// cannot count past 32767, so a folder with more matching files lists the
// first 32767 of them in sorted order and truncated() says so.
class FileList : public Element {
public:
    static constexpr int maxEntries = 32767;

    FileList(Window &window, QString name)
        : Element(window, std::move(name), ElementKind::FileList)
    {
    }

    const QString &Path() const { return path_; }
    // Reads the folder with the pattern and raises PathChange.
    void setPath(const QString &path);
    const QString &Pattern() const { return pattern_; }
    // Reads the folder again (when Path is set) and raises PatternChange.
    void setPattern(const QString &pattern);
    bool Hidden() const { return hidden_; }
    void setHidden(bool v);
    // Reads the folder again (the runtime's Refresh of a file list).
    void reread();
    // Reads the folder again after it changed on disk, with no PathChange:
    // the current entry stays current (ListIndex follows it), and stays
    // listed while it is current even when its file has gone, so the
    // picture shown keeps its place between its neighbours; it leaves the
    // list once another entry, or none, is made current. One that cannot be
    // read any more is a RuntimeError and leaves the list as it was.
    void refresh();

    int16_t ListCount() const { return int16_t(entries_.size()); }
    int16_t ListIndex() const { return listIndex_; }
    // -1 for none; a position outside the list is a RuntimeError.
    void setListIndex(int16_t index);
    QString List(int index) const;
    // The position of the entry the file system spells so, -1 when none.
    int16_t indexOf(const QByteArray &nativeName) const;
    // The current entry's name without folder; empty when none is current.
    QString FileName() const;
    // The same name as the file system spells it, for opening.
    QByteArray nativeFileName() const;
    // The entry's name as the file system spells it; empty outside the list.
    QByteArray nativeName(int index) const;
    // Whether the folder held more matching files than the list can count.
    bool truncated() const { return omitted_ > 0; }
    // How many matching files the list left out.
    qint64 omittedCount() const { return omitted_; }

    // A press on an entry: it becomes current before MouseDown is raised.
    // A press below the last entry leaves the current entry as it is.
    void press(int index, const MouseArgs &args);

    std::function<void()> PathChange;
    std::function<void()> PatternChange;

private:
    // Reads and filters without touching the list, so a failure leaves it
    // whole. With `keep` (a refresh) that entry is listed whether the folder
    // still holds it or not, and stays current.
    void load(const QString &path, const QString &pattern, bool hidden,
        const FolderEntry *keep = nullptr);

    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    bool hidden_ = false;
    std::vector<FolderEntry> entries_;
    int16_t listIndex_ = -1;
    qint64 omitted_ = 0;
    bool currentGone_ = false; // the current entry's file is no longer there
};

// Whether a file name matches one of the ";"-joined wildcards (* and ?),
// without regard to case, as Windows file names are matched ("*.*" matches
// every name, with or without a dot).
bool matchesPattern(const QString &name, const QString &pattern);

// --- Names as a POSIX file system spells them --------------------------------
// A name is bytes, nearly always UTF-8. For showing, a byte that is not part
// of valid UTF-8 becomes U+FFFD. Paths are texts too (Path, the current
// folder), and must open the very folder they came from, so in a path such a
// byte b is carried as the lone surrogate U+DC00 + b, which decoding valid
// UTF-8 never yields; nativeNameFromPath turns it back into b. A shown name
// has its bidirectional controls (U+202E and the like) written out as
// "<U+202E>", so that it reads in the order its characters are stored.

QString readableName(QByteArrayView nativeName);
QString pathFromNativeName(QByteArrayView nativeName);
QByteArray nativeNameFromPath(QStringView path);
// A path for showing: the carried bytes as U+FFFD.
QString readablePath(QStringView path);

} // namespace forms
