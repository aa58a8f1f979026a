#pragma once

// Real folders for the file-system tests: names are created from raw bytes
// (not every name is valid UTF-8), and the process's current folder, which
// the lists change, is put back after each test.

#include "forms/lists.h"
#include "forms/runtime_error.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

class TempFolder {
public:
    TempFolder()
    {
        EXPECT_TRUE(dir_.isValid());
        root_ = QFile::encodeName(dir_.path());
    }

    // The folder's path as the lists spell it.
    QString path(const QByteArray &relative = {}) const
    {
        return forms::pathFromNativeName(native(relative));
    }
    QByteArray native(const QByteArray &relative = {}) const
    {
        return relative.isEmpty() ? root_ : root_ + '/' + relative;
    }

    void makeFolder(const QByteArray &relative) const
    {
        ASSERT_EQ(mkdir(native(relative).constData(), 0755), 0) << relative.constData();
    }
    void makeFile(const QByteArray &relative, const QByteArray &content = "x") const
    {
        const int fd = open(native(relative).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << relative.constData();
        ASSERT_EQ(write(fd, content.constData(), size_t(content.size())), content.size());
        close(fd);
    }
    void makeLink(const QByteArray &target, const QByteArray &relative) const
    {
        ASSERT_EQ(symlink(target.constData(), native(relative).constData()), 0);
    }

private:
    QTemporaryDir dir_;
    QByteArray root_;
};

// Puts the process's current folder back when the test ends.
class KeepCurrentFolder {
public:
    KeepCurrentFolder() { saved_ = open(".", O_RDONLY | O_DIRECTORY); }
    ~KeepCurrentFolder()
    {
        if (saved_ >= 0) {
            [[maybe_unused]] int rc = fchdir(saved_);
            close(saved_);
        }
    }
    KeepCurrentFolder(const KeepCurrentFolder &) = delete;
    KeepCurrentFolder &operator=(const KeepCurrentFolder &) = delete;

private:
    int saved_ = -1;
};

inline QByteArray processCurrentFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray();
}
