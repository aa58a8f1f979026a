/*
 * Merges bursts of folder changes into single delayed calls: a watcher report reaches noteChange,
 * which starts the one-shot timer, and its timeout has passOn make the call.
 */
#include "files/folder_watch.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>

namespace files {

FolderWatch::FolderWatch(std::chrono::milliseconds interval)
{
    pending_.setSingleShot(true);
    // A coarse timer may end its interval early.
    pending_.setTimerType(Qt::PreciseTimer);
    pending_.setInterval(interval);
    connect(&pending_, &QTimer::timeout, this, [this] { passOn(); });
}

FolderWatch::~FolderWatch() = default;

void FolderWatch::watch(const QStringList &folders, std::function<bool()> changed)
{
    // Taken before the early returns, so a change already pending goes to the new callback even
    // when the folders stay the same.
    changed_ = std::move(changed);
    if (!watcher_) {
        if (folders.isEmpty())
            return;
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { noteChange(); });
    }
    // A folder that could not be added keeps the lists different, so the next call tries it again.
    if (watcher_->directories() == folders)
        return;
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    if (!folders.isEmpty())
        watcher_->addPaths(folders);
    if (folders.isEmpty())
        pending_.stop();
}

void FolderWatch::noteChange()
{
    // The interval runs from the first change on; later ones wait with it.
    if (changed_ && !pending_.isActive())
        pending_.start();
}

void FolderWatch::passOn()
{
    // The one-shot timer has run out, so a false answer must start it anew.
    if (changed_ && !changed_())
        pending_.start();
}

} // namespace files
