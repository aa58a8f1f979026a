#pragma once

// A check that only means something for a user whom the file system can
// refuse: root opens every file and folder whatever its mode. Run as root
// (as CI runs), the check runs in a child process that has given up root
// for the unprivileged user "nobody" (65534); otherwise it runs here.

#include <QByteArray>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace test_support {

// Whether `check` held, as a user. `traversable` are folders the user must
// be able to pass through to reach what the check opens (a temporary
// folder is made for its owner alone); they are opened to everyone first.
inline bool holdsAsAUser(
    const std::function<bool()> &check, std::initializer_list<QByteArray> traversable = {})
{
    if (::geteuid() != 0)
        return check();
    for (const QByteArray &folder : traversable)
        ::chmod(folder.constData(), 0755);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0
            || ::geteuid() == 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace test_support
