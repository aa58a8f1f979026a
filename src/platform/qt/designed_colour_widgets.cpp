/*
 * Paints a push button and a closed drop-down list by hand with Qt's classic drawing helpers, so
 * that the palette's colours reach the screen unchanged, and moves the focus after a press outside
 * the open drop-down. Painting reads the widget's state afresh each time and stores nothing. The
 * focus part runs over three calls: showPopup clears the remembered press and watches the popup's
 * window, eventFilter records a press that lands outside it, and hidePopup uses that record up
 * once the popup has closed.
 */
#include "designed_colour_widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include <algorithm>
#include <utility>

namespace qtui {

namespace {

// The width of a classic raised or sunken edge.
constexpr int edge = 2;

void drawFocusFrame(QPainter &painter, const QWidget &widget, const QRect &rect)
{
    QStyleOptionFocusRect focus;
    // initFrom sets the option's rect to the whole widget, so the caller's smaller rect has to be
    // put in after it.
    focus.initFrom(&widget);
    focus.rect = rect;
    widget.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, &widget);
}

} // namespace

void SolidButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool sunken = isDown() || isChecked();
    const QBrush face(palette().color(QPalette::Button));
    qDrawWinButton(&painter, rect(), palette(), sunken, &face);

    QRect text = rect().adjusted(edge, edge, -edge, -edge);
    if (sunken)
        text.translate(1, 1);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, this->text());
    // The frame keeps 4 pixels from each side: on a 100 by 30 button it is 92 by 22.
    if (hasFocus())
        drawFocusFrame(painter, *this, rect().adjusted(edge + 2, edge + 2, -edge - 2, -edge - 2));
}

void DriveListWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QBrush field(palette().color(QPalette::Base));
    qDrawWinPanel(&painter, rect(), palette(), true, &field);

    // A square drop-down button inside the field's edge, in the system's
    // colours rather than the list's.
    const QPalette system = QApplication::palette(this);
    // A field 24 pixels high gets a button 20 pixels square; a height below 4 gives a side of 0,
    // not a negative one.
    const int side = std::max(0, height() - 2 * edge);
    const QRect button(width() - edge - side, edge, side, side);
    const QBrush buttonFace(system.color(QPalette::Button));
    const bool open = view() && view()->isVisible();
    qDrawWinButton(&painter, button, system, open, &buttonFace);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.palette = system;
    arrow.rect = button.adjusted(edge + 1, edge + 1, -edge - 1, -edge - 1);
    if (open)
        arrow.rect.translate(1, 1);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);

    // The current drive; with the focus it stands on the selection colour.
    const QRect textArea(edge + 1, edge + 1, button.left() - edge - 2, height() - 2 * edge - 2);
    if (hasFocus()) {
        painter.fillRect(textArea, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
    } else {
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    }
    painter.setFont(font());
    painter.drawText(
        textArea.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
}

void DriveListWidget::showPopup()
{
    // A press left from an earlier showing must not move the focus when this one closes.
    pressOutside_.reset();
    QComboBox::showPopup();
    if (QWidget *shown = view() ? view()->window() : nullptr; shown && shown != popup_) {
        popup_ = shown;
        popup_->installEventFilter(this);
    }
}

bool DriveListWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == popup_ && event->type() == QEvent::MouseButtonPress) {
        const auto &press = static_cast<const QMouseEvent &>(*event);
        // An open popup also receives presses made elsewhere, with positions outside its own rect.
        // The screen position is kept, since hidePopup has to map it into another window.
        if (!popup_->rect().contains(press.position().toPoint()))
            pressOutside_ = press.globalPosition().toPoint();
    }
    return QComboBox::eventFilter(watched, event);
}

void DriveListWidget::hidePopup()
{
    QComboBox::hidePopup();
    // The exchange empties the record, so a further call for the same closing finds no press and
    // leaves the focus alone.
    const std::optional<QPoint> press = std::exchange(pressOutside_, std::nullopt);
    if (!press)
        return;
    QWidget *top = window();
    const QPoint inWindow = top->mapFromGlobal(*press);
    if (!top->rect().contains(inWindow))
        return;
    // As Qt gives the focus on a press: to the first widget from the one
    // under the pointer up that takes the focus by a click.
    QWidget *under = top->childAt(inWindow);
    // A disabled widget, or one that takes no focus by a click, passes the turn to its parent; the
    // walk ends at the window itself.
    for (QWidget *w = under ? under : top; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (w == top)
            return;
    }
}

} // namespace qtui
