#pragma once

// The Qt presenter: a real top-level widget for every model window and a
// child widget for every element, kept in step with the model through its
// observers; real input is fed back into the model's events.

#include "forms/forms.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <unordered_map>

class QWidget;

namespace qtui {

class KeyboardMap;
class WindowView;

class Presenter : public QObject {
public:
    // The runtime's message box shows the run-time errors that escape an
    // event procedure.
    explicit Presenter(const forms::Runtime &runtime);
    ~Presenter() override;
    Presenter(const Presenter &) = delete;
    Presenter &operator=(const Presenter &) = delete;

    // Gives a model window its real window (shown when the model window is).
    // The first window attached is the main window.
    void attach(forms::Window &window);
    // The model window is going: its real window is hidden and deleted
    // later; the model window is never touched again.
    void detach(forms::Window &window);

    QWidget *widgetFor(const forms::Window &window) const;
    QWidget *widgetFor(const forms::Element &element) const;
    QWidget *mainWidget() const;
    // The parent for a modal dialog: the active model window's widget, else
    // the main window's.
    QWidget *dialogParent() const;
    const forms::Runtime &runtime() const { return runtime_; }

    // Every call into the model goes through here: a run-time error or any
    // other exception that escapes it is shown in a message box and the
    // program goes on. False when the call did not run or threw.
    bool run(const std::function<void()> &call);

    // Runs the call (as run() does) once the main window has been painted for
    // the first time, so what it does comes after the first sight of the
    // window; at once (queued) when it already has been.
    void afterFirstPaint(std::function<void()> call);

    // The program ends: no further model event runs and every window closes.
    void endProgram();
    bool ended() const { return ended_; }

    // Moves Qt's keyboard focus to where the model says it is.
    void syncFocusFromModel();

    static constexpr const char *runtimeErrorTitle = "Ошибка выполнения";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowView *viewForTopLevel(const QWidget *topLevel) const;
    void focusChanged(QWidget *old, QWidget *now);
    void report(const QString &message);

    const forms::Runtime &runtime_;
    std::unordered_map<const forms::Window *, QPointer<WindowView>> views_;
    const forms::Window *main_ = nullptr;
    std::unique_ptr<KeyboardMap> keyboard_;
    bool ended_ = false;
    // The last key press from the window system that went to the model.
    struct KeyStamp {
        quint64 timestamp = 0;
        int key = 0;
        quint32 scanCode = 0;
        bool operator==(const KeyStamp &) const = default;
    };
    KeyStamp lastKey_;
};

} // namespace qtui
