#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

class QFileSystemWatcher;

namespace files {

// The changes to a few folders' entries, as inotify reports them through
// QFileSystemWatcher, passed on at most once per interval: the first change
// starts the interval and everything until its end comes as one call, so a
// folder being filled by a copy is read a few times a second, not once per
// file. A callback that answers false is asked again an interval later.
class FolderWatch : public QObject {
public:
    explicit FolderWatch(std::chrono::milliseconds interval);
    ~FolderWatch() override;

    // Replaces the folders and the callback; a folder that is gone is left
    // out (and watched again once it is back and watch is called).
    void watch(const QStringList &folders, std::function<bool()> changed);
    // What the watcher reports, or a test in its place: a change is noted.
    void noteChange();
    bool changePending() const { return pending_.isActive(); }

private:
    void passOn();

    QFileSystemWatcher *watcher_ = nullptr; // made with the first folder
    QTimer pending_;
    std::function<bool()> changed_;
};

} // namespace files
