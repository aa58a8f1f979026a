#pragma once

// Helpers for the tests that run the program under a Wayland compositor.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace e2e {

// A helper process that leads its own process group and dies with the test.
class GroupProcess {
public:
    // stderr goes to errorFile when one is given (a talkative program, such
    // as one with WAYLAND_DEBUG set, would fill the pipe and stop).
    GroupProcess(const QString &program, const QStringList &args,
        const QProcessEnvironment &environment, const QString &folder = QString(),
        const QString &errorFile = QString());
    ~GroupProcess();
    GroupProcess(const GroupProcess &) = delete;
    GroupProcess &operator=(const GroupProcess &) = delete;

    // Also notices a process that ended since the last look.
    bool running() const
    {
        process_.waitForFinished(0);
        return process_.state() != QProcess::NotRunning;
    }
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    mutable QProcess process_;
};

// Whether Qt's Wayland platform (qt6-wayland) is installed.
bool qtHasWayland();

} // namespace e2e
