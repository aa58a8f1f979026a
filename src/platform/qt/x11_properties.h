#pragma once

// What the window manager is told about a window beyond what Qt says, set
// straight on the X window. Elsewhere than on X11 these do nothing.

#include <QString>

class QWidget;

namespace qtui {

// The window's name (_NET_WM_NAME, and WM_NAME for a name in Latin-1) is the
// caption exactly. Qt names a window with an empty title after the program,
// so task switchers would list the main window as "lumarvo" while its
// caption is empty.
void setExactWindowName(QWidget &window, const QString &caption);

// The window manager offers a close button only. Some window managers give
// a utility window a minimize button whatever its hints say, and a minimized
// window without a taskbar button cannot be brought back by the user: the
// window is typed as a toolbar torn off the main window, which window
// managers neither minimize nor maximize, with the utility type as the
// fallback.
void offerCloseOnly(QWidget &window);

} // namespace qtui
