/*
 * Carries out the in-memory services that the tests script and then question. A picture load looks
 * its name up in one table and throws forms::RuntimeError for a name that is not there; folder
 * calls check the path first and fail with the same type. Requests are recorded in order, so a
 * test can compare what was asked with what it expected. The picture loader locks its records
 * because loads may come from a worker thread, and it drops the lock before any callback. Services
 * ties the doubles to one Runtime by address.
 */
#include "fakes.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace fakes {

forms::PicturePtr PictureLoader::load(const QByteArray &nativeName)
{
    const QString name = QString::fromUtf8(nativeName);
    {
        // Recorded before anything can fail, so loaded() names failed loads too. The lock ends
        // with this block: onLoad may call loaded() or remove(), which take the same non-recursive
        // mutex.
        const std::lock_guard lock(mutex_);
        loaded_ << name;
    }
    // An exception thrown by the callback leaves load() as the load's own failure.
    if (onLoad)
        onLoad(name);
    // Looked up after the callback, so a picture it adds or removes counts. The returned pointer
    // is copied while the lock still holds the table steady.
    const std::lock_guard lock(mutex_);
    auto found = pictures.constFind(name);
    if (found == pictures.constEnd())
        throw forms::RuntimeError(QStringLiteral("Файл не найден: ") + name);
    return *found;
}

forms::PicturePtr PictureLoader::loadToShowWithin(const QByteArray &nativeName, QSize pixels)
{
    {
        const std::lock_guard lock(mutex_);
        shownWithin_.push_back(pixels);
    }
    forms::PicturePtr picture = load(nativeName);
    const QSize natural = picture->naturalSize();
    // The smaller ratio fits both sides: 1200 × 800 within 531 × 290 gives min(0.4425, 0.3625),
    // hence an image of 435 × 290.
    const double scale = std::min(
        double(pixels.width()) / natural.width(), double(pixels.height()) / natural.height());
    if (!reduceToView || !pixels.isValid() || scale >= 1)
        return picture;
    // Rounded up, so a very thin picture keeps at least one pixel across.
    const QSize covering(
        int(std::ceil(natural.width() * scale)), int(std::ceil(natural.height() * scale)));
    QImage reduced(covering, QImage::Format_RGB32);
    reduced.fill(Qt::darkCyan);
    // The picture still reports its natural size, so only its pixels are fewer. The function
    // captures that size by value because it runs after this call has returned.
    return std::make_shared<const forms::Picture>(reduced, natural, [natural] {
        QImage full(natural, QImage::Format_RGB32);
        full.fill(Qt::darkCyan);
        return full;
    });
}

forms::PicturePtr PictureLoader::loadInFull(const forms::PicturePtr &picture)
{
    {
        // Counted before the callback and the decode, so a decode that throws is counted as well.
        const std::lock_guard lock(mutex_);
        ++fullDecodes_;
    }
    if (onLoadInFull)
        onLoadInFull();
    return forms::PictureLoader::loadInFull(picture);
}

int PictureLoader::fullDecodes() const
{
    const std::lock_guard lock(mutex_);
    return fullDecodes_;
}

forms::PicturePtr PictureLoader::add(const QString &name, int width, int height)
{
    // The image is held to 1 to 64 pixels a side while the picture reports the full size: 6000 ×
    // 4000 costs only 64 × 64 pixels.
    QImage image(
        std::max(1, std::min(width, 64)), std::max(1, std::min(height, 64)), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    auto picture = std::make_shared<const forms::Picture>(image, QSize(width, height));
    const std::lock_guard lock(mutex_);
    pictures.insert(name, picture);
    return picture;
}

void PictureLoader::remove(const QString &name)
{
    const std::lock_guard lock(mutex_);
    pictures.remove(name);
}

QStringList PictureLoader::loaded() const
{
    const std::lock_guard lock(mutex_);
    return loaded_;
}

void PictureLoader::clearLoaded()
{
    const std::lock_guard lock(mutex_);
    loaded_.clear();
}

std::vector<QSize> PictureLoader::shownWithin() const
{
    const std::lock_guard lock(mutex_);
    return shownWithin_;
}

void MessageBox::exclamation(const QString &text, const QString &title)
{
    shown.push_back({ text, title });
    if (onShow)
        onShow(shown.back());
}

FileSystem::FileSystem()
{
    addDrive(QStringLiteral("/"), QStringLiteral("/"));
}

void FileSystem::addDrive(const QString &text, const QString &root)
{
    driveList.push_back({ text, root });
    folderSet.insert(root);
}

void FileSystem::addFolder(const QString &path)
{
    folderSet.insert(path);
}

void FileSystem::addFile(const QString &path, bool hidden)
{
    const qsizetype cut = path.lastIndexOf(u'/');
    // "/p/a.gif" splits into "/p" and "a.gif"; "/a.gif" is cut at 0 and belongs to "/".
    const QString folder = cut <= 0 ? QStringLiteral("/") : path.left(cut);
    const QString name = path.mid(cut + 1);
    addFolder(folder);
    filesByFolder[folder].push_back({ name, name.toUtf8(), hidden });
}

void FileSystem::removeFile(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(u'/');
    const QString folder = cut <= 0 ? QStringLiteral("/") : path.left(cut);
    const QByteArray name = path.mid(cut + 1).toUtf8();
    auto &entries = filesByFolder[folder];
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                      [&name](const forms::FolderEntry &e) { return e.nativeName == name; }),
        entries.end());
}

static void failIfUnreadable(const FileSystem &fs, const QString &path)
{
    if (!fs.folderSet.count(path))
        throw forms::RuntimeError(QStringLiteral("Путь не найден: ") + path);
    if (fs.unreadable.count(path))
        throw forms::RuntimeError(QStringLiteral("Нет доступа к папке: ") + path);
    const forms::Drive drive = fs.driveOf(path);
    if (fs.goneDrives.count(drive.text))
        throw forms::RuntimeError(QStringLiteral("Устройство не готово"));
}

void FileSystem::setCurrentFolder(const QString &path)
{
    // Checked first, so a refused change leaves the current folder and the record of calls as they
    // were.
    failIfUnreadable(*this, path);
    calls << QStringLiteral("cd ") + path;
    current = path;
    folderOfDrive.insert(driveOf(path).text, path);
}

forms::Drive FileSystem::driveOf(const QString &path) const
{
    forms::Drive best;
    for (const forms::Drive &d : driveList) {
        // The added slash keeps "/mnt2" out of a drive at "/mnt". Among the roots that match, the
        // longest wins, so "/mnt/x" belongs to "/mnt" and not to "/".
        const bool inside = path == d.rootPath
            || path.startsWith(d.rootPath.endsWith(u'/') ? d.rootPath : d.rootPath + u'/');
        if (inside && d.rootPath.size() > best.rootPath.size())
            best = d;
    }
    return best;
}

void FileSystem::setCurrentDrive(const QString &driveText)
{
    if (goneDrives.count(driveText))
        throw forms::RuntimeError(QStringLiteral("Устройство не готово"));
    calls << QStringLiteral("drive ") + driveText;
    currentDrive = driveText;
}

QString FileSystem::currentFolderOfDrive(const forms::Drive &drive) const
{
    return folderOfDrive.value(drive.text, drive.rootPath);
}

std::vector<forms::FolderEntry> FileSystem::files(const QString &folder) const
{
    failIfUnreadable(*this, folder);
    return filesByFolder.value(folder);
}

std::vector<forms::FolderEntry> FileSystem::folders(const QString &folder) const
{
    failIfUnreadable(*this, folder);
    std::vector<forms::FolderEntry> result;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QString &f : folderSet) {
        // Direct children only: "/p" lists "/p/q" but not "/p/q/r".
        if (f != folder && f.startsWith(prefix) && !f.mid(prefix.size()).contains(u'/')) {
            const QString name = f.mid(prefix.size());
            result.push_back({ name, name.toUtf8(), false });
        }
    }
    return result;
}

double Random::next()
{
    if (values.empty())
        return 0;
    const double v = values.front();
    values.pop_front();
    return v;
}

Services::Services()
{
    // The runtime keeps plain addresses of the members, so it is good only while this object lives
    // and stays in place.
    runtime.pictures = &pictures;
    runtime.messages = &messages;
    runtime.files = &files;
    runtime.random = &random;
    runtime.windows = &windows;
    runtime.program = &program;
}

} // namespace fakes
