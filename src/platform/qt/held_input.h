#pragma once

// The user's input while a picture loads: held, then delivered in order.

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

class QEvent;

namespace qtui {

// While the program waits for a load (the window painting meanwhile), the
// input the window system delivers is held: keys, mouse presses, moves and
// the wheel, in the order they came. Once the load is done and the event
// that started it has been handled to the end (a message box it shows
// closed again), they are delivered one at a time, each handled to the end
// before the next is taken; input that comes meanwhile queues behind them.
// F4 acts at once, and the window manager's close is not input: it closes
// the window during a load as always.
class HeldInput : public QObject {
public:
    HeldInput() = default;
    ~HeldInput() override;
    HeldInput(const HeldInput &) = delete;
    HeldInput &operator=(const HeldInput &) = delete;

    // A load begins and ends; loads may nest.
    void beginHolding();
    void endHolding();
    bool holding() const { return holds_ > 0; }
    // How many events wait to be delivered.
    std::size_t heldCount() const { return held_.size(); }

    // Whether a held event is being delivered now: for its receivers it is
    // the window system's own input, come late.
    static bool delivering();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    void hold(QObject *receiver, const QEvent &event);
    void deliverLater();
    void deliverNext();
    void watchInput();

    int holds_ = 0;
    std::deque<Held> held_;
    QPointer<QObject> deliveryMarker_;
    const QEvent *delivered_ = nullptr; // the held event being delivered
    bool watching_ = false;
};

} // namespace qtui
