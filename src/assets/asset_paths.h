#pragma once

#include <QString>
#include <QStringView>

// Where the windows' pictures sit among the program's resources
// (CMakeLists.txt packs every file of this folder under /assets).
namespace assets {

// The resource path of a picture file, by its file name ("fit.gif").
inline QString resourcePath(QStringView fileName)
{
    return QStringLiteral(":/assets/").append(fileName);
}

// The window icon, which the windows and the window system both use.
inline constexpr char windowIconFile[] = "window.ico";

} // namespace assets
