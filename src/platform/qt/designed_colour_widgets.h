#pragma once

// Heavyweight elements whose designed back colour the widget style would
// paint over: the style draws a button face or a closed drop-down list as a
// gradient of its own, so a yellow button comes out pale and a light blue
// drive list near white. These widgets keep the behaviour of their Qt class
// and draw their face in the designed colour exactly, with the raised and
// sunken edges of a classic desktop.

#include <QComboBox>
#include <QPushButton>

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
class DriveListWidget : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qtui
