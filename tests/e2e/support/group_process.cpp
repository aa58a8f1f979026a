/*
 * Runs a helper program at the head of its own process group, so that the destructor can signal
 * the whole group, including processes the helper started itself.
 */
#include "group_process.h"

#include <QFileInfo>
#include <QLibraryInfo>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace e2e {

GroupProcess::GroupProcess(const QString &program, const QStringList &args,
    const QProcessEnvironment &environment, const QString &folder, const QString &errorFile)
{
    if (!errorFile.isEmpty())
        process_.setStandardErrorFile(errorFile);
    process_.setProcessEnvironment(environment);
    // Runs in the child before the program is executed. Group 0, 0 makes the child's pid the
    // group's id, which the destructor's kill with a negative pid relies on.
    process_.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    if (!folder.isEmpty())
        process_.setWorkingDirectory(folder);
    process_.start(program, args);
    process_.waitForStarted(5000);
}

GroupProcess::~GroupProcess()
{
    const qint64 pid = process_.processId();
    if (pid <= 0 || process_.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(pid), SIGTERM);
    // SIGTERM gets three seconds to work before SIGKILL, and the last wait collects the ended
    // child.
    if (!process_.waitForFinished(3000)) {
        ::kill(-pid_t(pid), SIGKILL);
        process_.waitForFinished(2000);
    }
}

bool qtHasWayland()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath)
        + QStringLiteral("/platforms/libqwayland-generic.so"));
}

} // namespace e2e
