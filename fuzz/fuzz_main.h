#pragma once

// What every fuzzer needs before its first input: a QGuiApplication, because
// metafiles draw their text with QFont, on the offscreen platform, and Qt's
// warnings about damaged input silenced so they do not slow the run.

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

inline void startQt()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            std::abort();
        }
    });
    static int argc = 1;
    static char name[] = "fuzzer";
    static char *argv[] = { name, nullptr };
    static QGuiApplication application(argc, argv);
}

} // namespace fuzzing
