#pragma once

// Heavyweight elements whose designed back colour the widget style would
// paint over: the style draws a button face or a closed drop-down list as a
// gradient of its own, so a yellow button comes out pale and a light blue
// drive list near white. These widgets keep the behaviour of their Qt class
// and draw their face in the designed colour exactly, with the raised and
// sunken edges of a classic desktop.

#include <QComboBox>
#include <QPoint>
#include <QPushButton>

#include <optional>

namespace qtui {

// A command button of the graphical style: its face is its back colour
// (the palette's Button), raised, sunken while pressed.
class SolidButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The closed drive list: a sunken field in its back colour (the palette's
// Base) with the current drive, highlighted while the list holds the focus,
// and a drop-down button in the system's button face.
//
// A press outside the open drop-down only closes it (X11 and Wayland pass
// it on to nothing): where it lands in the window, the focus goes as that
// press would have taken it with the drop-down closed, so a press on the
// folder list, on its rows or below them, gives it the focus.
class DriveListWidget : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *popup_ = nullptr; // the drop-down's window, once it has been shown
    std::optional<QPoint> pressOutside_; // where, on the screen
};

} // namespace qtui
