#pragma once

class QWidget;

namespace qtui {

// Moves a top-level window with the pointer until the left button is
// released, and returns then. The window manager's own move is used where
// it is offered (QWindow::startSystemMove); otherwise the window follows the
// pointer. Timers and other events keep running meanwhile; a press released
// without moving leaves the window where it was.
void runMoveLoop(QWidget &window);

// Whether the left button is down now, as the display server sees it (Qt's
// own idea of the buttons goes stale while the window manager holds the
// pointer for a system move).
bool leftButtonDown();

} // namespace qtui
