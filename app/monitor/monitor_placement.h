#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace app {

// Where a window of size frame (with its frame) goes beside the window at beside: right of
// it where the screen's available area has room, else left of it, else below it, else right
// of it as far as the area allows; always inside the area.
QPoint BesidePosition(const QRect& beside, const QSize& frame, const QRect& available);

}  // namespace app
