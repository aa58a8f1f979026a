#include "qt_services.h"

#include "move_loop.h"
#include "presenter.h"

#include "forms/twips.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <chrono>

namespace qtui {

// --- QtMessageBox -------------------------------------------------------------

void QtMessageBox::setPresenter(Presenter *presenter)
{
    presenter_ = presenter;
}

void QtMessageBox::exclamation(const QString &text, const QString &title)
{
    if (presenter_ && presenter_->ended())
        return;
    QWidget *parent = presenter_ ? presenter_->dialogParent() : nullptr;
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

// --- ClockRandom ------------------------------------------------------------------

ClockRandom::ClockRandom()
{
    randomize();
}

void ClockRandom::randomize()
{
    using namespace std::chrono;
    const auto wall = uint64_t(system_clock::now().time_since_epoch().count());
    const auto steady = uint64_t(steady_clock::now().time_since_epoch().count());
    std::seed_seq seed { uint32_t(wall), uint32_t(wall >> 32), uint32_t(steady),
        uint32_t(steady >> 32), uint32_t(++reseeds_) };
    engine_.seed(seed);
}

double ClockRandom::next()
{
    // The top 53 bits as a fraction: exactly uniform on [0, 1), never 1.
    return double(engine_() >> 11) * 0x1.0p-53;
}

// --- QtWindowSystem -----------------------------------------------------------------

void QtWindowSystem::setPresenter(Presenter *presenter)
{
    presenter_ = presenter;
}

QSizeF QtWindowSystem::maximizedSize() const
{
    QScreen *screen = nullptr;
    if (presenter_ && presenter_->mainWidget())
        screen = presenter_->mainWidget()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize area = screen->availableGeometry().size();
    return QSizeF(area.width() * forms::twipsPerPixel, area.height() * forms::twipsPerPixel);
}

void QtWindowSystem::moveLoop(forms::Window &window)
{
    if (!presenter_)
        return;
    QWidget *widget = presenter_->widgetFor(window);
    if (!widget || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    runMoveLoop(*widget);
}

void QtWindowSystem::windowCreated(forms::Window &window)
{
    if (presenter_)
        presenter_->attach(window);
}

void QtWindowSystem::windowDestroyed(forms::Window &window)
{
    if (presenter_)
        presenter_->detach(window);
}

// --- QtProgram ------------------------------------------------------------------------

void QtProgram::setPresenter(Presenter *presenter)
{
    presenter_ = presenter;
}

void QtProgram::end()
{
    ended_ = true;
    if (presenter_)
        presenter_->endProgram();
    QCoreApplication::exit(0);
}

} // namespace qtui
