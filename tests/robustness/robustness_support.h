#pragma once

// Shared by the robustness tests: the malformed-file corpus, the process's
// memory as the kernel counts it, and a main window on the real file system
// and the real picture loader in a temporary folder.

#include "app/form1.h"
#include "fakes.h"
#include "files/posix_file_system.h"
#include "pictures/loading/file_picture_loader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace robustness {

inline const QString badFixturesDir = QStringLiteral(LUMARVO_FIXTURES_DIR "/bad");
inline const QString goodFixturesDir = QStringLiteral(LUMARVO_FIXTURES_DIR "/pictures");

// The extensions the file list offers, as name filters.
inline QStringList pictureNameFilters()
{
    return { QStringLiteral("*.ico"), QStringLiteral("*.cur"), QStringLiteral("*.gif"),
        QStringLiteral("*.jpg"), QStringLiteral("*.bmp"), QStringLiteral("*.dib"),
        QStringLiteral("*.wmf"), QStringLiteral("*.emf"), QStringLiteral("*.jpeg") };
}

// Every picture file of a folder, sorted by name.
inline std::vector<std::string> pictureFilesIn(const QString &folder)
{
    std::vector<std::string> names;
    const QStringList entries
        = QDir(folder).entryList(pictureNameFilters(), QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : entries)
        names.push_back(name.toStdString());
    return names;
}

// The damaged files that still are pictures: the content decides the kind,
// so a GIF under a .jpg name is shown as the GIF it is.
// A GIF under a JPEG's name loads (the content decides the kind), and so does
// an EMF whose header's description runs past its end: the description is
// never read.
inline bool badFileLoads(const std::string &name)
{
    return name == "gif-named.jpg" || name == "emf-description-past-end.emf";
}

inline QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

// A test name made of the letters and digits of a file name.
inline std::string testNameOf(const std::string &file)
{
    std::string name;
    for (char c : file)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// --- hangs ----------------------------------------------------------------------

// Ends the test's process when the guarded work has not finished in time: a
// single call into Qt cannot be interrupted, and waiting for a hang to end
// would hold CI for minutes. CTest runs every test in a process of its own,
// so only the hanging one fails, with the name of what hung.
class HangGuard {
public:
    HangGuard(unsigned seconds, const std::string &what)
    {
        std::snprintf(message(), messageSize, "\nhung for %u s: %s\n", seconds, what.c_str());
        std::signal(SIGALRM, [](int) {
            [[maybe_unused]] const ssize_t written
                = ::write(STDERR_FILENO, message(), std::strlen(message()));
            ::_exit(1);
        });
        ::alarm(seconds);
    }
    ~HangGuard()
    {
        ::alarm(0);
        std::signal(SIGALRM, SIG_DFL);
    }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

private:
    static constexpr size_t messageSize = 512;
    static char *message()
    {
        static char text[messageSize];
        return text;
    }
};

// --- memory ---------------------------------------------------------------------

// Resident memory in bytes (VmRSS) or its peak since the last reset (VmHWM).
inline qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

inline qint64 residentBytes()
{
    return statusBytes("VmRSS");
}

// Starts counting the peak afresh; false where the kernel does not allow it.
inline bool resetPeakResident()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return false;
    const bool done = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return done;
}

inline qint64 peakResidentBytes()
{
    return statusBytes("VmHWM");
}

// Sanitizer builds keep freed memory in a quarantine on purpose, so the
// resident size says nothing there about what the viewer holds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool residentSizeIsMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool residentSizeIsMeaningful = false;
#else
inline constexpr bool residentSizeIsMeaningful = true;
#endif
#else
inline constexpr bool residentSizeIsMeaningful = true;
#endif

// --- a viewer on real files -------------------------------------------------------

// A main window whose file list shows a fresh temporary folder, with the real
// file system and the real picture loader; message boxes, random numbers and
// the window system are the test doubles. The process's current folder is
// put back afterwards.
class ViewerOnRealFiles : public testing::Test {
protected:
    ViewerOnRealFiles()
    {
        savedFolder_ = ::open(".", O_RDONLY | O_DIRECTORY);
        runtime_ = s.runtime;
        runtime_.files = &posix_;
        runtime_.pictures = &loader_;
    }
    ~ViewerOnRealFiles() override
    {
        form_.reset();
        if (savedFolder_ >= 0) {
            [[maybe_unused]] const int back = ::fchdir(savedFolder_);
            ::close(savedFolder_);
        }
    }

    QByteArray nativePath(const QByteArray &name) const
    {
        return QFile::encodeName(folder_.path()) + '/' + name;
    }

    // A file of the folder, its name taken as raw bytes.
    void writeFile(const QByteArray &name, const QByteArray &bytes) const
    {
        const int fd = ::open(nativePath(name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << name.constData();
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    void copyFixture(const QString &from, const QByteArray &name) const
    {
        writeFile(name, readWholeFile(from));
    }

    // Starts the viewer in the folder, as the lists would have it after the
    // user had opened it.
    Form1 &start()
    {
        EXPECT_EQ(::chdir(QFile::encodeName(folder_.path()).constData()), 0);
        form_ = std::make_unique<Form1>(runtime_);
        form_->startUp();
        form_->Dir1.setPath(forms::pathFromNativeName(QFile::encodeName(folder_.path())));
        return *form_;
    }

    // The file list's row of a name as it is shown, or -1.
    int rowOf(const QString &shownName) const
    {
        for (int i = 0; i < form_->File1.ListCount(); ++i) {
            if (form_->File1.List(i) == shownName)
                return i;
        }
        return -1;
    }

    // A press on a row of the file list, as the user makes it.
    void press(int row) { form_->File1.press(row, forms::MouseArgs { 1, 0, 10, 10 }); }

    fakes::Services s;
    QTemporaryDir folder_;

private:
    files::PosixFileSystem posix_;
    pictures::FilePictureLoader loader_;
    forms::Runtime runtime_;
    std::unique_ptr<Form1> form_;
    int savedFolder_ = -1;
};

inline const QString fileFailureText
    = QStringLiteral("Ошибка обращения к файлу\r\nВозможно файл больше не существует...");
inline const QString fileFailureTitle = QStringLiteral("Ошибка !");

// The file message: its two fixed lines, then the cause as a third line,
// which names the file (`named`, where given) or its folder.
inline ::testing::AssertionResult isFileMessage(const QString &text, const QString &named = {})
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() != 3 || lines[0] + QStringLiteral("\r\n") + lines[1] != fileFailureText
        || lines[2].trimmed().isEmpty())
        return ::testing::AssertionFailure()
            << "not the file message with a cause: " << text.toStdString();
    if (!named.isEmpty() && !lines[2].contains(named))
        return ::testing::AssertionFailure()
            << "the cause does not name " << named.toStdString() << ": " << text.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace robustness
