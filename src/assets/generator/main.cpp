// Draws the pictures of both windows and the sample picture folder.
//
//   lumarvo-asset-generator assets  <assets-dir>  <png-dir>
//   lumarvo-asset-generator samples <samples-dir> <png-dir>
//   lumarvo-asset-generator menu-icons <icons-dir>
//
// Icons, cursors, JPEG and BMP files are written straight into the target folder. Qt has
// no GIF writer, so pictures meant to become GIFs are left as PNG files (with on/off
// alpha only) in <png-dir> for generate.sh to convert with ImageMagick.
#include "outputs.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    // Fonts need a GUI application; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool menuIcons = args.size() == 3 && args[1] == "menu-icons";
    if (!menuIcons && (args.size() != 4 || (args[1] != "assets" && args[1] != "samples"))) {
        std::fprintf(stderr,
            "usage: %s assets|samples <target-dir> <png-dir>\n       %s menu-icons <icons-dir>\n",
            argv[0], argv[0]);
        return 2;
    }
    try {
        if (menuIcons)
            assetgen::writeMenuIcons(args[2]);
        else if (args[1] == "assets")
            assetgen::writeWindowAssets(args[2], args[3]);
        else
            assetgen::writeSamples(args[2], args[3]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "lumarvo-asset-generator: %s\n", e.what());
        return 1;
    }
    return 0;
}
