#pragma once

#include "forms/services.h"
#include "imaging/colour_conversion.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace pictures {

// Loads picture files from the file system by the bytes of their names, so a
// name that is not valid UTF-8 opens all the same. The whole file is read into
// memory (at most maxPictureFileBytes) and decoded by decodePicture.
class FilePictureLoader : public forms::PictureLoader {
public:
    // Pictures that carry a colour profile are converted to `display`'s
    // colours (sRGB by default).
    explicit FilePictureLoader(std::shared_ptr<const DisplayColours> display = srgbDisplay());

    forms::PicturePtr load(const QByteArray &nativeName) override;
    forms::PicturePtr loadToShowWithin(const QByteArray &nativeName, QSize pixels) override;
    // Under the same decode-time bound as a load; the file is read again.
    forms::PicturePtr loadInFull(const forms::PicturePtr &picture) override;

protected:
    const std::shared_ptr<const DisplayColours> &displayColours() const { return display_; }

private:
    std::shared_ptr<const DisplayColours> display_;
};

// What tells one file from another, and a file from itself after a change:
// its device and inode, its size and its modification time.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    bool operator==(const FileIdentity &) const = default;
};

// The identity of the file a name opens now (symbolic links followed), or
// false where it cannot be had.
bool identityOf(const QByteArray &nativeName, FileIdentity *identity);

// Reads a whole regular file by its native name; every failure is a
// forms::RuntimeError naming the file. A file that shrinks while it is read
// gives what it still holds. With `identity`, the identity of the file that
// was opened is stored there as soon as it is known (also when the read then
// fails). `displayName` names the file in messages (by default the name).
QByteArray readPictureFile(const QByteArray &nativeName, FileIdentity *identity = nullptr,
    const QString &displayName = QString());

// Reads the file again for a later full decode, by its absolute name; empty
// where it is gone or is no longer the file that was read (its identity).
std::function<QByteArray()> rereadOf(const QByteArray &nativeName, const FileIdentity &identity);

// The name as messages show it: bytes that are not UTF-8 as replacement characters.
QString displayNameOf(const QByteArray &nativeName);

} // namespace pictures
