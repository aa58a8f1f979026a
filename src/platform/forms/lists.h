#pragma once

#include "element.h"
#include "services.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace forms {

// The drive list: the drives the file system offers; Drive names the chosen
// one. Setting it raises Change; a drive that is not in the list is a
// RuntimeError. A path is taken as the drive that holds it.
class DriveList : public Element {
public:
    DriveList(Window &window, QString name) : Element(window, std::move(name), ElementKind::DriveList) {}

    // Reads the drives again and starts at the process's current drive.
    void refresh();
    const std::vector<forms::Drive> &drives() const { return drives_; }
    const QString &Drive() const { return drive_; }
    void setDrive(const QString &text);
    int16_t ListIndex() const;

    std::function<void()> Change;

private:
    std::vector<forms::Drive> drives_;
    QString drive_;
};

// One row of the folder list: the current folder's ancestors from the root
// down, the current folder itself, then its subfolders.
struct DirEntry {
    QString text;
    QString path;
    int depth = 0;
    bool open = false; // an ancestor or the current folder
};

// The folder list. Path is the folder shown; it also takes a drive text (that
// drive's current folder). Setting a new Path re-reads the folder and raises
// Change; a folder that has gone or cannot be read is a RuntimeError.
class DirList : public Element {
public:
    DirList(Window &window, QString name) : Element(window, std::move(name), ElementKind::DirList) {}

    const QString &Path() const { return path_; }
    void setPath(const QString &pathOrDrive);
    const std::vector<DirEntry> &entries() const { return entries_; }

    std::function<void()> Change;

private:
    void read(const QString &path);

    QString path_;
    std::vector<DirEntry> entries_;
};

// The file list: the files of Path that match Pattern (";"-joined
// wildcards, matched without regard to case), hidden ones too while Hidden
// is on, sorted without regard to case. Its 16-bit ListCount cannot count
// past 32767, so a folder with more matching files lists the first 32767.
class FileList : public Element {
public:
    static constexpr int maxEntries = 32767;

    FileList(Window &window, QString name) : Element(window, std::move(name), ElementKind::FileList) {}

    const QString &Path() const { return path_; }
    void setPath(const QString &path);
    const QString &Pattern() const { return pattern_; }
    void setPattern(const QString &pattern);
    bool Hidden() const { return hidden_; }
    void setHidden(bool v) { hidden_ = v; }
    // Reads the folder again (the runtime's Refresh of a file list).
    void reread();

    int16_t ListCount() const { return int16_t(entries_.size()); }
    int16_t ListIndex() const { return listIndex_; }
    // -1 for none; a position outside the list is a RuntimeError.
    void setListIndex(int16_t index);
    QString List(int index) const;
    // The current entry's name without folder; empty when none is current.
    QString FileName() const;
    // The same name as the file system spells it, for opening.
    QByteArray nativeFileName() const;
    // Whether the folder held more matching files than the list can count.
    bool truncated() const { return truncated_; }

    // A press on an entry: it becomes current before MouseDown is raised.
    void press(int index, const MouseArgs &args);

    std::function<void()> PathChange;
    std::function<void()> PatternChange;

private:
    void read(const QString &path);

    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    bool hidden_ = false;
    std::vector<FolderEntry> entries_;
    int16_t listIndex_ = -1;
    bool truncated_ = false;
};

// Whether a file name matches one of the ";"-joined wildcards (* and ?),
// without regard to case, as Windows file names are matched.
bool matchesPattern(const QString &name, const QString &pattern);

} // namespace forms
