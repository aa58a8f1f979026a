#pragma once

// weston with its outputs side by side, in the test's X server: its X11
// backend shows each output as a window of that server (by default two, the
// left one ("X1") at scale 1 and the right one ("X2") at scale 2), so a
// screenshot of the X screen shows each output's device pixels and
// xdotool's input reaches weston. Programs started with clientEnvironment() are its Wayland
// clients.

#include "group_process.h"
#include "x_session.h"

#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace e2e {

class WestonOutputs {
public:
    struct Output {
        QString name;
        QRect area; // on weston's desktop, in logical pixels
        int scale = 1;
        QPoint onScreen; // the output's top left on the X screen
    };
    // Where a top-level window lies on weston's desktop, and the outputs
    // weston shows it on.
    struct Placement {
        QPoint position;
        QStringList outputs;
        QSize size; // in logical pixels
    };

    // An output as weston.ini gives it: its name, its mode in device
    // pixels and its scale.
    struct OutputSetting {
        QString name;
        QSize mode;
        int scale = 1;
    };
    static std::vector<OutputSetting> twoScales()
    {
        return { { QStringLiteral("X1"), QSize(800, 600), 1 },
            { QStringLiteral("X2"), QSize(800, 600), 2 } };
    }

    // Starts weston on the session's X server (which must have room for the
    // outputs' windows side by side: by default an 800 × 600 and a
    // 1600 × 1200 one) and lays its output windows side by side. Check
    // started() (and error()).
    explicit WestonOutputs(XSession &session, std::vector<OutputSetting> settings = twoScales());

    bool started() const { return error_.isEmpty(); }
    const QString &error() const { return error_; }
    const std::vector<Output> &outputs() const { return outputs_; }
    QProcessEnvironment clientEnvironment() const;

    // The top-level window of that title, from weston's scene graph; none
    // while there is no such window.
    std::optional<Placement> window(const QString &title) const;
    // Moves the pointer to a point of weston's desktop and waits until
    // weston has it there (its cursor drawn there); false when it has not
    // within the deadline.
    bool movePointer(QPoint desktop) const;
    // A point of weston's desktop on the X screen, in device pixels.
    QPoint onScreen(QPoint desktop) const;
    // Moves a window as a user does with weston's own binding: Super held,
    // a press on the window at `from`, the pointer moved to `to`, released.
    // Both points lie on one output (the X server sends the pointer's
    // motion to the window of the output pressed). False when weston did
    // not take the pointer to `from`.
    bool superDrag(QPoint from, QPoint to) const;

private:
    QString sceneGraph() const;
    QString outputWindowId(const Output &output) const;
    QRect windowGeometry(const QString &id) const;

    XSession &session_;
    QString error_;
    QTemporaryDir runtime_;
    QProcessEnvironment serverEnvironment_;
    std::unique_ptr<GroupProcess> weston_;
    std::vector<Output> outputs_;
};

} // namespace e2e
