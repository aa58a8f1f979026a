#pragma once

// The runtime's services backed by Qt and the system clock.

#include "forms/services.h"

#include <QPointer>

#include <cstdint>
#include <random>

namespace qtui {

class Presenter;

// The modal message box: exclamation icon, one OK button, over the active
// window of the program.
class QtMessageBox : public forms::MessageBox {
public:
    void setPresenter(Presenter *presenter);
    void exclamation(const QString &text, const QString &title) override;

private:
    QPointer<Presenter> presenter_;
};

// Uniform numbers in [0, 1) from a 64-bit Mersenne Twister that randomize()
// reseeds from the wall clock and the monotonic clock together, so two
// reseeds within the same millisecond still give different sequences.
class ClockRandom : public forms::Random {
public:
    ClockRandom();
    void randomize() override;
    double next() override;

private:
    std::mt19937_64 engine_;
    uint64_t reseeds_ = 0;
};

// The window system as Qt offers it: the screen's available area, the
// system's move loop, and the presenter's real windows for model windows
// made later (the help window).
class QtWindowSystem : public forms::WindowSystem {
public:
    void setPresenter(Presenter *presenter);
    QSizeF maximizedSize() const override;
    double devicePixelRatio() const override;
    void moveLoop(forms::Window &window) override;
    void windowCreated(forms::Window &window) override;
    void windowDestroyed(forms::Window &window) override;

private:
    QPointer<Presenter> presenter_;
};

// Ends the program at once: no further model event runs, every window
// closes and the event loop returns.
class QtProgram : public forms::Program {
public:
    void setPresenter(Presenter *presenter);
    void end() override;
    bool ended() const { return ended_; }

private:
    QPointer<Presenter> presenter_;
    bool ended_ = false;
};

} // namespace qtui
