#include "presenter.h"

#include "appearance.h"
#include "held_input.h"
#include "key_map.h"
#include "keyboard_map.h"
#include "window_view.h"

#include <QApplication>
#include <QKeyEvent>

namespace qtui {

Presenter::Presenter(const forms::Runtime &runtime)
    : runtime_(runtime)
    , keyboard_(std::make_unique<KeyboardMap>())
{
    installFontSubstitutions();
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget *old, QWidget *now) { focusChanged(old, now); });
}

Presenter::~Presenter()
{
    // A window being destroyed hands its focus on; by then it is no longer a
    // WindowView, so nothing may look it up any more.
    disconnect(qApp, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    auto views = std::move(views_);
    views_.clear();
    for (auto &[window, view] : views)
        delete view.data();
}

void Presenter::attach(forms::Window &window)
{
    if (views_.count(&window))
        return;
    if (!main_)
        main_ = &window;
    views_[&window] = new WindowView(*this, window);
}

void Presenter::detach(forms::Window &window)
{
    auto found = views_.find(&window);
    if (found == views_.end())
        return;
    if (WindowView *view = found->second)
        view->modelWindowGone();
    views_.erase(found);
    if (main_ == &window)
        main_ = nullptr;
}

QWidget *Presenter::widgetFor(const forms::Window &window) const
{
    auto found = views_.find(&window);
    return found == views_.end() ? nullptr : found->second.data();
}

QWidget *Presenter::widgetFor(const forms::Element &element) const
{
    auto found = views_.find(&element.window());
    return found == views_.end() || !found->second ? nullptr : found->second->widgetFor(element);
}

QWidget *Presenter::mainWidget() const
{
    return main_ ? widgetFor(*main_) : nullptr;
}

QWidget *Presenter::dialogParent() const
{
    if (WindowView *active = viewForTopLevel(QApplication::activeWindow()))
        return active;
    return mainWidget();
}

WindowView *Presenter::viewForTopLevel(const QWidget *topLevel) const
{
    if (!topLevel)
        return nullptr;
    for (const auto &[window, view] : views_) {
        if (view && view.data() == topLevel && view->window())
            return view;
    }
    return nullptr;
}

bool Presenter::run(const std::function<void()> &call)
{
    if (ended_)
        return false;
    bool ok = true;
    try {
        call();
    } catch (const forms::RuntimeError &error) {
        report(error.message());
        ok = false;
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
        ok = false;
    }
    syncFocusFromModel();
    return ok;
}

void Presenter::report(const QString &message)
{
    if (ended_ || !runtime_.messages)
        return;
    runtime_.messages->exclamation(message, QString::fromUtf8(runtimeErrorTitle));
}

void Presenter::afterFirstPaint(std::function<void()> call)
{
    auto *view = static_cast<WindowView *>(mainWidget());
    if (!view) {
        run(call);
        return;
    }
    view->afterFirstPaint([this, call = std::move(call)] { run(call); });
}

void Presenter::endProgram()
{
    if (ended_)
        return;
    ended_ = true;
    for (auto &[window, view] : views_) {
        if (view)
            view->close();
    }
}

void Presenter::syncFocusFromModel()
{
    if (ended_)
        return;
    for (auto &[window, view] : views_) {
        if (view)
            view->syncFocusFromModel();
    }
}

void Presenter::focusChanged(QWidget *old, QWidget *now)
{
    if (ended_)
        return;
    if (now) {
        WindowView *view = viewForTopLevel(now->window());
        if (!view)
            return;
        forms::Window &window = *view->window();
        forms::Element *element = view->elementFor(now);
        if (element && element->focusable()) {
            if (window.focused() != element)
                window.setFocus(element);
        } else {
            window.clearFocus();
        }
        return;
    }
    // The focus went to nothing while the window stays active (the focused
    // widget was hidden): the window takes the keys again.
    if (old) {
        WindowView *view = viewForTopLevel(old->window());
        if (view && view->isActiveWindow())
            view->window()->clearFocus();
    }
}

bool Presenter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    if (ended_)
        return true;
    auto *widget = static_cast<QWidget *>(watched);
    WindowView *view = viewForTopLevel(widget->window());
    if (!view)
        return false;
    // Qt offers the key to the focus widget and then to its parents; the
    // model gets it once, from the first receiver.
    QWidget *first = QApplication::focusWidget();
    if (!first || first->window() != view)
        first = view;
    if (widget != first)
        return false;
    auto &key = static_cast<QKeyEvent &>(*event);
    // A procedure that lets events through while it runs (a picture loads
    // with the window responsive) can have the window system deliver the
    // key being handled a second time: the same press, the same time. A
    // key held during a load and delivered after it is the window system's
    // too.
    if (key.spontaneous() || HeldInput::delivering()) {
        const KeyStamp stamp { key.timestamp(), key.key(), key.nativeScanCode() };
        if (stamp == lastKey_)
            return false;
        lastKey_ = stamp;
    }
    // Letters, digits and the keypad by the key pressed, whatever the layout
    // types on it; every other key by the key Qt reports. The event itself
    // goes on unchanged: a list still searches by the character typed.
    std::optional<int16_t> code = keyboard_->virtualKeyFor(key);
    if (!code)
        code = virtualKeyFor(key.key(), key.modifiers());
    if (!code)
        return false;
    forms::Window *window = view->window();
    const int16_t shift = shiftStateFor(key.modifiers());
    run([window, code, shift] { window->dispatchKeyDown(*code, shift); });
    return ended_;
}

} // namespace qtui
