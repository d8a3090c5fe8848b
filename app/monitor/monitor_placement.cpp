#include "app/monitor/monitor_placement.h"

#include <algorithm>

namespace app {
namespace {

// The position moved the least to bring the frame inside the area (its top left corner
// first where the frame is larger than the area).
QPoint Clamped(QPoint position, const QSize& frame, const QRect& available) {
    position.setX(
        std::max(available.left(), std::min(position.x(), available.right() + 1 - frame.width())));
    position.setY(
        std::max(available.top(), std::min(position.y(), available.bottom() + 1 - frame.height())));
    return position;
}

}  // namespace

QPoint BesidePosition(const QRect& beside, const QSize& frame, const QRect& available) {
    const QPoint right(beside.right() + 1, beside.top());
    if (right.x() + frame.width() <= available.right() + 1)
        return Clamped(right, frame, available);
    const QPoint left(beside.left() - frame.width(), beside.top());
    if (left.x() >= available.left())
        return Clamped(left, frame, available);
    const QPoint below(beside.left(), beside.bottom() + 1);
    if (below.y() + frame.height() <= available.bottom() + 1)
        return Clamped(below, frame, available);
    return Clamped(right, frame, available);
}

}  // namespace app
