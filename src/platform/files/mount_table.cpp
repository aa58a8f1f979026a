/*
 * Turns the text of a mountinfo table into the list of drives to show. Parsing yields one Mount
 * per usable line; the drive list then drops what is not browsable, sorts the mount points,
 * removes repeats and gives each a text. The functions work only on what they are passed, and the
 * root is listed first even when the table is empty.
 */
#include "files/mount_table.h"

#include "forms/lists.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace files {

namespace {

// Turns each backslash with three octal digits into one byte: \040 gives 0, 4 and 0, so 4 << 3 =
// 32, a blank. A backslash without three such digits after it is copied as it stands.
QByteArray unescapeOctal(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype k) { return field[k] >= '0' && field[k] <= '7'; };
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2)
            && isOctal(i + 3)) {
            out += char(
                ((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Kernel file systems that hold no user files, even when mounted under /mnt.
const QSet<QByteArray> &pseudoFileSystems()
{
    static const QSet<QByteArray> types { "proc", "sysfs", "tmpfs", "devtmpfs", "devpts", "cgroup",
        "cgroup2", "overlay", "mqueue", "debugfs", "tracefs", "securityfs", "pstore", "bpf",
        "autofs", "configfs", "fusectl", "hugetlbfs", "binfmt_misc", "efivarfs", "ramfs",
        "rpc_pipefs", "nsfs", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal" };
    return types;
}

// Tests for something strictly below the folder: "/mnt/usb" is under "/mnt", but "/mnt" itself and
// "/mntx" are not.
bool isUnder(const QByteArray &path, QByteArrayView folder)
{
    return path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == '/';
}

// The refusals come first because the last test is broad: a tmpfs under /media, or a snap image
// whose source is a /dev/loop device, would pass it.
bool isBrowsableVolume(const Mount &m)
{
    if (pseudoFileSystems().contains(m.fileSystemType))
        return false;
    // Snap packages are loop-mounted images, not volumes the user put there.
    if (isUnder(m.mountPoint, "/snap") || isUnder(m.mountPoint, "/var/lib/snapd"))
        return false;
    return m.source.startsWith("/dev/") || isUnder(m.mountPoint, "/media")
        || isUnder(m.mountPoint, "/mnt") || isUnder(m.mountPoint, "/run/media");
}

QString lastPart(const QByteArray &mountPoint)
{
    const qsizetype cut = mountPoint.lastIndexOf('/');
    return forms::readableName(QByteArrayView(mountPoint).sliced(cut + 1));
}

} // namespace

QString rootDriveText()
{
    return QStringLiteral("/ (корень)");
}

std::vector<Mount> parseMountInfo(QByteArrayView mountInfo)
{
    std::vector<Mount> mounts;
    for (QByteArrayView line : QByteArray(mountInfo.data(), mountInfo.size()).split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super
        const QList<QByteArray> fields = line.toByteArray().split(' ');
        // The number of optional fields varies, so the type and source are found from the dash,
        // while the mount point has the fixed index 4. Lines without enough fields, such as the
        // empty one after the last line break, are skipped. Splitting comes before unescaping, so
        // an escaped blank cannot break a field in two.
        const auto dash = std::find(fields.begin(), fields.end(), QByteArray("-"));
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3)
            continue;
        mounts.push_back({ unescapeOctal(fields[4]), *(dash + 1), unescapeOctal(*(dash + 2)) });
    }
    return mounts;
}

std::vector<forms::Drive> drivesFromMounts(const std::vector<Mount> &mounts)
{
    std::vector<QByteArray> points;
    for (const Mount &m : mounts) {
        if (m.mountPoint != "/" && isBrowsableVolume(m))
            points.push_back(m.mountPoint);
    }
    // Sorting brings equal mount points together, which std::unique needs, and fixes the order in
    // which shared names are numbered.
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    std::vector<forms::Drive> drives { { rootDriveText(), QStringLiteral("/") } };
    std::map<QString, int> seen;
    for (const QByteArray &point : points) {
        const QString name = lastPart(point);
        // Names are counted without regard to case: "/media/a/USB" and "/mnt/usb" become "USB" and
        // "usb (2)".
        const int count = ++seen[name.toCaseFolded()];
        const QString text = count == 1 ? name : name + QStringLiteral(" (%1)").arg(count);
        drives.push_back({ text, forms::pathFromNativeName(point) });
    }
    return drives;
}

} // namespace files
