#pragma once

#include "forms/services.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace files {

// One line of /proc/self/mountinfo, with its octal escapes (\040 for a
// blank) undone.
struct Mount {
    QByteArray mountPoint;
    QByteArray fileSystemType;
    QByteArray source;
};

std::vector<Mount> parseMountInfo(QByteArrayView mountInfo);

// The root's drive text. It is not the path "/": the folder list takes a
// drive text as that drive's current folder and a path as that folder, and
// the two must not be confused when the root row is opened.
QString rootDriveText();

// The drives a user can browse: the root first, then the mount points of real
// volumes (a block device as source, or anything mounted under /media, /mnt
// or /run/media), leaving out pseudo file systems. A drive is shown by the
// last part of its mount point ("/media/anna/USB" is "USB"); when two share
// that part, the later ones get " (2)", " (3)" in mount-point order.
std::vector<forms::Drive> drivesFromMounts(const std::vector<Mount> &mounts);

} // namespace files
