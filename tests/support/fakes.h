#pragma once

// Test doubles of the runtime's services, and a Form1 built on them.

#include "forms/forms.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace fakes {

// Pictures by name; a name not registered fails as a missing file does.
// The presenter's tests load on a worker thread while the test looks on
// from the UI thread: the names and sizes asked for are kept under a lock
// and read as copies.
class PictureLoader : public forms::PictureLoader {
public:
    forms::PicturePtr load(const QByteArray &nativeName) override;
    // Records the view size asked for, then loads as load() does.
    forms::PicturePtr loadToShowWithin(const QByteArray &nativeName, QSize pixels) override;
    // Records the hint; nothing is loaded ahead.
    void prefetch(const QByteArray &nativeName, QSize shownWithin) override
    {
        prefetched.push_back({ QString::fromUtf8(nativeName), shownWithin });
    }
    // What hasAtHand answers: a picture made ahead, to hand out at once.
    bool atHand = false;
    bool hasAtHand(const QByteArray &, QSize) override { return atHand; }
    // With reduceToView, loadToShowWithin gives a picture larger than the
    // view reduced, as the JPEG decoder does: its image just covers the
    // view, and its full decode makes the picture's pixels in full.
    bool reduceToView = false;
    // Counts the full decodes asked for, runs onLoadInFull, then decodes.
    forms::PicturePtr loadInFull(const forms::PicturePtr &picture) override;
    std::function<void()> onLoadInFull;
    int fullDecodes() const;
    // A picture of w × h pixels under that name.
    forms::PicturePtr add(const QString &name, int width, int height);
    void remove(const QString &name);
    // Runs while a picture is loaded (to see what is on screen meanwhile).
    std::function<void(const QString &name)> onLoad;

    QHash<QString, forms::PicturePtr> pictures;
    // Every name asked for, in order.
    QStringList loaded() const;
    void clearLoaded();
    // The view sizes of loadToShowWithin, in order.
    std::vector<QSize> shownWithin() const;
    struct Prefetch {
        QString name;
        QSize shownWithin;
    };
    std::vector<Prefetch> prefetched; // the prefetch hints, in order (UI thread only)

private:
    mutable std::mutex mutex_; // guards pictures, loaded_, shownWithin_ and fullDecodes_
    QStringList loaded_;
    std::vector<QSize> shownWithin_;
    int fullDecodes_ = 0;
};

struct Message {
    QString text;
    QString title;
};

class MessageBox : public forms::MessageBox {
public:
    void exclamation(const QString &text, const QString &title) override;
    std::function<void(const Message &)> onShow;
    std::vector<Message> shown;
};

// An in-memory file system: drives, folders and files; any folder can be
// made unreadable or removed to provoke failures.
class FileSystem : public forms::FileSystem {
public:
    FileSystem();

    QString currentFolder() const override { return current; }
    void setCurrentFolder(const QString &path) override;
    std::vector<forms::Drive> drives() const override { return driveList; }
    forms::Drive driveOf(const QString &path) const override;
    void setCurrentDrive(const QString &driveText) override;
    QString currentFolderOfDrive(const forms::Drive &drive) const override;
    std::vector<forms::FolderEntry> files(const QString &folder) const override;
    std::vector<forms::FolderEntry> folders(const QString &folder) const override;
    bool isFolder(const QString &path) const override { return folderSet.count(path) > 0; }

    void addDrive(const QString &text, const QString &root);
    void addFolder(const QString &path);
    void addFile(const QString &path, bool hidden = false);
    void removeFile(const QString &path);

    // The watch as the model last set it; reportChange() calls it at once,
    // as the real one would once its interval has passed, and gives what it
    // answered (false: nothing watched, or the change was not taken).
    void watchFolders(const QStringList &folders, std::function<bool()> changed) override
    {
        watched = folders;
        watchChanged = std::move(changed);
    }
    bool reportChange() { return watchChanged && watchChanged(); }
    QStringList watched;
    std::function<bool()> watchChanged;

    std::vector<forms::Drive> driveList;
    std::set<QString> folderSet;
    QMap<QString, std::vector<forms::FolderEntry>> filesByFolder;
    std::set<QString> unreadable; // folders that fail to list or enter
    std::set<QString> goneDrives; // drive texts whose medium is missing
    QString current = QStringLiteral("/");
    QString currentDrive = QStringLiteral("/");
    QHash<QString, QString> folderOfDrive;
    QStringList calls; // "cd <path>" and "drive <text>", in order
};

// Draws the scripted numbers in turn, then 0.
class Random : public forms::Random {
public:
    void randomize() override { ++reseeds; }
    double next() override;
    std::deque<double> values;
    int reseeds = 0;
};

class WindowSystem : public forms::WindowSystem {
public:
    QSizeF maximizedSize() const override { return screen; }
    double devicePixelRatio() const override { return pixelRatio; }
    void moveLoop(forms::Window &) override { ++moves; }
    QSizeF screen { 1024 * 15.0, 738 * 15.0 };
    double pixelRatio = 1.0;
    int moves = 0;
};

class Program : public forms::Program {
public:
    void end() override { ended = true; }
    bool ended = false;
};

// All the doubles together, with a Runtime pointing at them.
struct Services {
    Services();
    PictureLoader pictures;
    MessageBox messages;
    FileSystem files;
    Random random;
    WindowSystem windows;
    Program program;
    forms::Runtime runtime;
};

} // namespace fakes
