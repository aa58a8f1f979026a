// metafile_render <metafile> <png> [<metafile> <png> ...]
// Renders each metafile at its natural size, for side-by-side sheets.

#include "forms/runtime_error.h"
#include "pictures/metafile/metafile.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

// Converts metafiles to image files in pairs of arguments, carrying on after a failure and
// returning 1 if any pair failed.
int main(int argc, char **argv)
{
    // This must come before QGuiApplication, which picks its platform plugin when constructed. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int failures = 0;
    // Needs both names of a pair: with three arguments only the first two are used.
    for (int i = 1; i + 1 < argc; i += 2) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot read\n", argv[i]);
            ++failures;
            continue;
        }
        try {
            const QImage image = pictures::renderMetafile(file.readAll());
            if (!image.save(QString::fromLocal8Bit(argv[i + 1])))
                ++failures;
        } catch (const forms::RuntimeError &e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.message().toUtf8().constData());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
