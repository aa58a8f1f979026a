#include "file_picture_loader.h"

#include "decode_deadline.h"
#include "file_size_bound.h"
#include "forms/lists.h"
#include "pictures/metafile/playback_limits.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_error.h"
#include "pictures/picture_limits.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictures {

namespace {

QString openFailureCause(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("файл не найден");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет доступа к файлу");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case ELOOP:
        return QStringLiteral("символические ссылки образуют петлю");
    default:
        return QStringLiteral("файл не удалось открыть (ошибка %1)").arg(error);
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

QString readFailureCause(int error)
{
    return QStringLiteral("ошибка чтения файла (ошибка %1)").arg(error);
}

// One read(2), repeated when a signal interrupts it; a short read is normal.
qint64 readSome(int fd, char *into, qint64 count)
{
    for (;;) {
        const ssize_t got = ::read(fd, into, size_t(count));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// Bytes read at a time, after the first ones.
constexpr qint64 readChunkBytes = qint64(1) << 20;

QString tooLargeCause()
{
    return QStringLiteral("файл больше 1 ГиБ");
}

FileIdentity identityFrom(const struct stat &status)
{
    FileIdentity id;
    id.device = quint64(status.st_dev);
    id.inode = quint64(status.st_ino);
    id.size = qint64(status.st_size);
    id.modifiedSeconds = qint64(status.st_mtim.tv_sec);
    id.modifiedNanoseconds = long(status.st_mtim.tv_nsec);
    return id;
}

} // namespace

QString displayNameOf(const QByteArray &nativeName)
{
    return forms::readableName(nativeName);
}

bool identityOf(const QByteArray &nativeName, FileIdentity *identity)
{
    struct stat status { };
    if (nativeName.isEmpty() || nativeName.contains('\0')
        || ::stat(nativeName.constData(), &status) != 0)
        return false;
    *identity = identityFrom(status);
    return true;
}

QByteArray readPictureFile(
    const QByteArray &nativeName, FileIdentity *identity, const QString &shownName)
{
    const QString displayName = shownName.isNull() ? displayNameOf(nativeName) : shownName;
    if (nativeName.isEmpty())
        throw forms::RuntimeError(QStringLiteral("Не удалось прочитать рисунок — нет имени файла"));
    if (nativeName.contains('\0'))
        throw pictureError(displayName, QStringLiteral("недопустимое имя файла"));

    // O_NONBLOCK: opening a FIFO that merely has a picture's name must not wait
    // for a writer. It changes nothing for the regular files read below.
    const FileDescriptor file(::open(nativeName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        throw pictureError(displayName, openFailureCause(errno));

    struct stat status { };
    if (::fstat(file.get(), &status) != 0)
        throw pictureError(displayName, openFailureCause(errno));
    if (identity)
        *identity = identityFrom(status);
    if (S_ISDIR(status.st_mode))
        throw pictureError(displayName, QStringLiteral("это папка, а не файл"));
    if (!S_ISREG(status.st_mode))
        throw pictureError(displayName, QStringLiteral("это не обычный файл"));
    if (status.st_size > maxPictureFileBytes)
        throw pictureError(displayName, tooLargeCause());

    // The file is read no further than the size it had when it was opened
    // (one that grows meanwhile is read no further), nor than its kind can
    // use; one that shrinks ends the read early. A pseudo-file that says it
    // is empty is read up to what its kind can use.
    const qint64 opened = status.st_size;
    auto readInto = [&](QByteArray &data, qint64 upTo) {
        while (data.size() < upTo) {
            const qint64 at = data.size();
            const qint64 chunk = std::min<qint64>(upTo - at, readChunkBytes);
            data.resize(at + chunk);
            const qint64 got = readSome(file.get(), data.data() + at, chunk);
            if (got < 0)
                throw pictureError(displayName, readFailureCause(errno));
            data.truncate(at + got);
            if (got == 0)
                return false; // the end of the file
        }
        return true;
    };
    QByteArray data;
    const qint64 headBytes = opened > 0 ? std::min(opened, fileHeadBytes) : fileHeadBytes;
    data.reserve(headBytes + qint64(metafile::kReadPadding));
    bool more = readInto(data, headBytes);

    // A file far larger than its header can describe is refused before the
    // rest of it is read (a sparse tail of a gigabyte takes no disk).
    const qint64 bound = plausibleFileBytes(data);
    if (opened > fileHeadBytes && bound >= 0 && opened > bound)
        throw pictureError(displayName,
            QStringLiteral("файл (%1 байт) намного больше, чем может занимать его рисунок")
                .arg(opened));

    UsefulFileBytes useful(data);
    useful.readUpTo(data);
    const auto limit
        = [&] { return opened > 0 ? std::min(opened, useful.limit()) : useful.limit(); };
    if (opened > 0 && limit() > data.size())
        data.reserve(limit() + qint64(metafile::kReadPadding));
    while (more && data.size() < limit()) {
        // A pseudo-file's size is not known: its buffer grows as it is read.
        if (data.capacity() < data.size() + readChunkBytes + qint64(metafile::kReadPadding))
            data.reserve(std::min(limit(), 2 * data.size() + readChunkBytes)
                + qint64(metafile::kReadPadding));
        more = readInto(data, std::min(limit(), data.size() + readChunkBytes));
        useful.readUpTo(data);
    }
    if (data.size() > limit())
        data.truncate(limit());
    if (opened <= 0 && more && data.size() >= maxPictureFileBytes)
        throw pictureError(displayName, tooLargeCause());
    useful.fitStatedLength(data, opened);
    // Room reserved for a file whose records then ended early goes back (a
    // metafile's bytes are kept while it is shown), by a reallocation, which
    // gives back the pages past the data without a copy.
    if (data.capacity() - data.size() > readChunkBytes) {
        data.squeeze();
        data.reserve(data.size() + qint64(metafile::kReadPadding));
    }
    // Zero bytes after the data, within the same buffer, let the metafile
    // player read a little past the end without a copy of the file.
    if (data.capacity() - data.size() >= qsizetype(metafile::kReadPadding))
        std::memset(data.data() + data.size(), 0, metafile::kReadPadding);
    return data;
}

FilePictureLoader::FilePictureLoader(std::shared_ptr<const DisplayColours> display)
    : display_(std::move(display))
{
}

forms::PicturePtr FilePictureLoader::load(const QByteArray &nativeName)
{
    const DecodeDeadline deadline;
    // The bytes are given over: dropped as the decoder is done with them.
    return decodePicture(
        readPictureFile(nativeName), displayNameOf(nativeName), QSize(), Reread(), display_);
}

forms::PicturePtr FilePictureLoader::loadToShowWithin(const QByteArray &nativeName, QSize pixels)
{
    const DecodeDeadline deadline;
    FileIdentity identity;
    QByteArray data = readPictureFile(nativeName, &identity);
    return decodePicture(std::move(data), displayNameOf(nativeName), pixels,
        rereadOf(nativeName, identity), display_);
}

forms::PicturePtr FilePictureLoader::loadInFull(const forms::PicturePtr &picture)
{
    const DecodeDeadline deadline;
    return picture->inFull();
}

Reread rereadOf(const QByteArray &nativeName, const FileIdentity &identity)
{
    // By its absolute name: the current folder may change meanwhile.
    const QByteArray path = nativeName.startsWith('/')
        ? nativeName
        : QFile::encodeName(QDir::currentPath()) + '/' + nativeName;
    return [path, identity] {
        try {
            FileIdentity now;
            QByteArray bytes = readPictureFile(path, &now);
            return now == identity ? bytes : QByteArray();
        } catch (const forms::RuntimeError &) {
            return QByteArray();
        }
    };
}

} // namespace pictures
