#pragma once

#include "forms/services.h"

namespace pictures {

// Loads picture files from the file system by the bytes of their names, so a
// name that is not valid UTF-8 opens all the same. The whole file is read into
// memory (at most maxPictureFileBytes) and decoded by decodePicture.
class FilePictureLoader : public forms::PictureLoader {
public:
    forms::PicturePtr load(const QByteArray &nativeName) override;
    forms::PicturePtr loadToShowWithin(const QByteArray &nativeName, QSize pixels) override;
};

// Reads a whole regular file by its native name; every failure is a
// forms::RuntimeError naming the file. A file that shrinks while it is read
// gives what it still holds.
QByteArray readPictureFile(const QByteArray &nativeName);

} // namespace pictures
