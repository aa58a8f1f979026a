#pragma once

#include "picture.h"

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

namespace forms {

class Window;

// Loads a picture file (icon, cursor, GIF, JPEG, bitmap, metafile). The name
// is the file system's own spelling of it, relative names resolved against
// the process's current folder. A missing or unreadable file, or one that is
// not a picture, is a RuntimeError whose message names the file and the cause.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    virtual PicturePtr load(const QByteArray &nativeName) = 0;
    // The same, for a picture that will be shown shrunk to fit within this
    // many pixels: a loader may decode it at a reduced scale that still
    // covers that size, its natural size staying the full one.
    virtual PicturePtr loadToShowWithin(const QByteArray &nativeName, QSize pixels)
    {
        (void)pixels;
        return load(nativeName);
    }
    // A picture decoded at a reduced scale (Picture::reduced()), decoded at
    // its full scale: a new picture of the same natural size. Failures as
    // for load. A loader may take as long as a load for it, and bounds it
    // the same way.
    virtual PicturePtr loadInFull(const PicturePtr &picture) { return picture->inFull(); }
    // A hint: the picture of this name will likely be loaded next (by
    // loadToShowWithin with this size when the size is valid, else by load).
    // A loader may read and decode it ahead; what the load then gives or
    // throws is exactly what it would have without the hint.
    virtual void prefetch(const QByteArray &nativeName, QSize shownWithin)
    {
        (void)nativeName;
        (void)shownWithin;
    }
    // Whether that load would hand out what was made ahead (the picture or
    // its refusal) without reading or decoding anything, so that it costs
    // next to nothing.
    virtual bool hasAtHand(const QByteArray &nativeName, QSize shownWithin)
    {
        (void)nativeName;
        (void)shownWithin;
        return false;
    }
};

// The modal message box with the exclamation icon and one OK button; returns
// when the user has closed it.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void exclamation(const QString &text, const QString &title) = 0;
};

// One entry of a folder as the file system spells it: the bytes for opening,
// the text for showing (invalid UTF-8 shown with replacement characters).
struct FolderEntry {
    QString text;
    QByteArray nativeName;
    bool hidden = false;
};

// A drive as the drive list shows it. On Windows a drive letter ("c:"); on
// Linux a root the platform offers: "/" and the mount points of volumes.
struct Drive {
    QString text; // what the drive list shows and `Drive` reads
    QString rootPath; // the folder at the drive's root
};

// The process's current drive and folder and the folders it can list.
// Every failure (a folder that has gone or cannot be read) is a RuntimeError.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual QString currentFolder() const = 0;
    virtual void setCurrentFolder(const QString &path) = 0;
    virtual std::vector<Drive> drives() const = 0;
    // The drive that holds the folder (the one with the longest root prefix).
    virtual Drive driveOf(const QString &path) const = 0;
    virtual void setCurrentDrive(const QString &driveText) = 0;
    // The folder last made current on that drive (its root at first), as
    // the runtime keeps one current folder per drive.
    virtual QString currentFolderOfDrive(const Drive &drive) const = 0;
    virtual std::vector<FolderEntry> files(const QString &folder) const = 0;
    virtual std::vector<FolderEntry> folders(const QString &folder) const = 0;
    // Whether the path names a folder (following links); false for a file,
    // anything else, or nothing.
    virtual bool isFolder(const QString &path) const = 0;
    // Whether the process's current folder is the folder now at that path:
    // false when the folder was deleted and a new one made in its place.
    virtual bool currentFolderIs(const QString &path) const
    {
        (void)path;
        return true;
    }

    // Watches the folders for entries added, removed or renamed (a file
    // copied in, one deleted, a folder made). `changed` runs on the thread
    // that asked, some time after a change and at most once per
    // folderChangeInterval, so a burst of changes comes as one call; when it
    // answers false (it cannot take the change now) it is asked again one
    // interval later. Each call replaces the folders and the callback; no
    // folders stops the watch. Where the file system cannot watch, nothing
    // is called.
    static constexpr std::chrono::milliseconds folderChangeInterval { 250 };
    virtual void watchFolders(const QStringList &folders, std::function<bool()> changed)
    {
        (void)folders;
        (void)changed;
    }
};

// Uniform random numbers in [0, 1), reseeded from the system clock.
class Random {
public:
    virtual ~Random() = default;
    virtual void randomize() = 0;
    virtual double next() = 0;
};

// What the window system does for the model's windows.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // The size of the screen's available area, which a maximized window's
    // drawing area covers (its frame lies outside the screen).
    virtual QSizeF maximizedSize() const = 0;
    // Runs the system's move loop for the window; returns when the mouse
    // button is released. Other events (timers) keep running meanwhile.
    virtual void moveLoop(Window &window) = 0;
    // Device pixels per logical pixel of the screen the main window is on
    // (2 on a screen scaled 2x). Pictures loaded from files are shown one
    // picture pixel per device pixel at 100 %.
    virtual double devicePixelRatio() const { return 1.0; }
    // A window of the model came into being (the help window at its first
    // showing) or is going; the presenter gives it a real window or drops it.
    virtual void windowCreated(Window &) { }
    virtual void windowDestroyed(Window &) { }
};

// Ends the program at once; no further event runs.
class Program {
public:
    virtual ~Program() = default;
    virtual void end() = 0;
};

// The services the runtime offers, injected at start-up.
struct Runtime {
    PictureLoader *pictures = nullptr;
    MessageBox *messages = nullptr;
    FileSystem *files = nullptr;
    Random *random = nullptr;
    WindowSystem *windows = nullptr;
    Program *program = nullptr;
};

} // namespace forms
