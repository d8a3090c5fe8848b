/*
 * Draws one straight line in the palette's text colour and repaints when its direction is set.
 */
#include "app/line_widget.h"

#include <QPainter>

namespace app {

LineWidget::LineWidget(QWidget* parent) : QWidget(parent) {
    // Clicks go to whatever lies beneath the widget's rectangle.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::setRising(bool rising) {
    rising_ = rising;
    update();
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // The last pixel lies at size minus one: a width of 100 ends at 99.
    const int right = width() - 1;
    const int bottom = height() - 1;
    if (rising_) {
        painter.drawLine(0, bottom, right, 0);
    } else {
        painter.drawLine(0, 0, right, bottom);
    }
}

}  // namespace app
