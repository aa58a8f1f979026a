#pragma once

// Helpers for the tests that run the program under a Wayland compositor.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace e2e {

// A helper process that leads its own process group and dies with the test.
class GroupProcess {
public:
    GroupProcess(const QString &program, const QStringList &args,
        const QProcessEnvironment &environment, const QString &folder = QString());
    ~GroupProcess();
    GroupProcess(const GroupProcess &) = delete;
    GroupProcess &operator=(const GroupProcess &) = delete;

    bool running() const { return process_.state() != QProcess::NotRunning; }
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    QProcess process_;
};

// Whether Qt's Wayland platform (qt6-wayland) is installed.
bool qtHasWayland();

} // namespace e2e
