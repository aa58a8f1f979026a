#include "qt_services.h"

#include "move_loop.h"
#include "presenter.h"

#include "forms/twips.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QWidget>

#include <chrono>

namespace qtui {

// --- QtMessageBox -------------------------------------------------------------

namespace {

// Qt sizes a message box by its text, but the window manager sets the title
// in its own, usually bold, font beside an icon and the title bar's buttons:
// a title longer than the text is cut off. The box gets room for its title
// in the bold font and for about six line heights of icon and buttons.
void makeRoomForTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + 6 * metrics.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

void QtMessageBox::setPresenter(Presenter *presenter)
{
    presenter_ = presenter;
}

void QtMessageBox::exclamation(const QString &text, const QString &title)
{
    if (presenter_ && presenter_->ended())
        return;
    QWidget *parent = presenter_ ? presenter_->dialogParent() : nullptr;
    QMessageBox box(QMessageBox::Warning, title, QString(), QMessageBox::Ok, parent);
    // Texts name files and folders: markup in a name is shown as it is.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    makeRoomForTitle(box);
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

double QtWindowSystem::devicePixelRatio() const
{
    if (presenter_ && presenter_->mainWidget())
        return presenter_->mainWidget()->devicePixelRatioF();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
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
