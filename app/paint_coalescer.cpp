#include "app/paint_coalescer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace app {

PaintCoalescer::PaintCoalescer(QWidget& window) : QObject(&window), window_(window) {
    clock_.start();
    due_.setSingleShot(true);
    due_.setTimerType(Qt::PreciseTimer);
    connect(&due_, &QTimer::timeout, this, &PaintCoalescer::paintOrWait);
    window_.installEventFilter(this);
}

void PaintCoalescer::requestSent() {
    awaitingReply_ = true;
    replyDueBy_ = now() + kLatest.count();
    exchangeSinceFrame_ = true;
}

void PaintCoalescer::replyHandled() {
    awaitingReply_ = false;
    if (pending_)
        schedule(now());  // after the handlers of this event have made their changes
}

bool PaintCoalescer::mayPaint(qint64 at) const {
    if (at - firstPending_ >= kLatest.count())
        return true;
    if (awaitingReply_ && at < replyDueBy_)
        return false;
    return !exchangeFrame_ || at - lastFrame_ >= kFrameInterval.count();
}

bool PaintCoalescer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || event->type() != QEvent::UpdateRequest || passing_)
        return false;
    const qint64 at = now();
    if (!pending_)
        firstPending_ = at;
    if (mayPaint(at)) {
        painted(at);
        return false;
    }
    pending_ = true;
    paintOrWait();
    return true;
}

void PaintCoalescer::paintOrWait() {
    if (!pending_)
        return;
    const qint64 at = now();
    if (!mayPaint(at)) {
        qint64 next = firstPending_ + kLatest.count();
        if (awaitingReply_)
            next = std::min(next, replyDueBy_);
        else if (exchangeFrame_)
            next = std::min(next, lastFrame_ + kFrameInterval.count());
        schedule(next);
        return;
    }
    painted(at);
    passing_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window_, &request);
    passing_ = false;
}

void PaintCoalescer::schedule(qint64 at) {
    const auto wait = std::chrono::milliseconds(std::max<qint64>(at - now(), 0));
    if (!due_.isActive() || due_.remainingTimeAsDuration() > wait)
        due_.start(wait);
}

void PaintCoalescer::painted(qint64 at) {
    pending_ = false;
    due_.stop();
    lastFrame_ = at;
    exchangeFrame_ = exchangeSinceFrame_;
    exchangeSinceFrame_ = false;
}

}  // namespace app
