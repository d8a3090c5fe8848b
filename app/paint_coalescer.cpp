#include "app/paint_coalescer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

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
    if (!window_.isVisible())
        return;  // the widgets settle when the window is shown
    // What the request changed, its reply may have changed back: asked now, the widgets
    // mark for the next frame only what still differs from their last paint.
    settleAll();
    if (pending())
        schedule(now());  // after the handlers of this event have made their changes
}

void PaintCoalescer::changed(widgets::Settling& widget) {
    if (!window_.isVisible()) {
        // Nothing is painted: the widget settles once, when the window is shown.
        if (std::find(hidden_.begin(), hidden_.end(), &widget) == hidden_.end())
            hidden_.push_back(&widget);
        return;
    }
    const qint64 at = now();
    if (!pending())
        firstPending_ = at;
    if (settling_.empty())
        settlingSince_ = at;
    if (std::find(settling_.begin(), settling_.end(), &widget) == settling_.end())
        settling_.push_back(&widget);
    schedule(mayPaint(at) ? at : nextChance(at));
}

bool PaintCoalescer::mayPaint(qint64 at) const {
    if (at - firstPending_ >= kLatest.count())
        return true;
    if (awaitingReply_ && at < replyDueBy_)
        return false;
    return !exchangeFrame_ || at - lastFrame_ >= kFrameInterval.count();
}

qint64 PaintCoalescer::nextChance(qint64 at) const {
    qint64 next = firstPending_ + kLatest.count();
    if (awaitingReply_ && at < replyDueBy_)
        next = std::min(next, replyDueBy_);
    else if (exchangeFrame_)
        next = std::min(next, lastFrame_ + kFrameInterval.count());
    return next;
}

bool PaintCoalescer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show) {
        for (widgets::Settling* widget : std::exchange(hidden_, {}))
            widget->settle();
        return false;
    }
    if (watched != &window_ || event->type() != QEvent::UpdateRequest || passing_)
        return false;
    if (std::exchange(passNext_, false))
        return false;
    const qint64 at = now();
    if (!pending())
        firstPending_ = at;
    if (mayPaint(at)) {
        startFrame(at);  // what the settling widgets repaint joins this pass
        return false;
    }
    holding_ = true;
    paintOrWait();
    return true;
}

void PaintCoalescer::paintOrWait() {
    if (!pending())
        return;
    const qint64 at = now();
    if (!mayPaint(at)) {
        schedule(nextChance(at));
        return;
    }
    const bool held = holding_;
    // With a request held, Qt posts no other for the repaints asked for now: they join it.
    const bool repaints = startFrame(at);
    if (held) {
        passing_ = true;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window_, &request);
        passing_ = false;
    } else if (repaints) {
        passNext_ = true;
    }
}

void PaintCoalescer::schedule(qint64 at) {
    const auto wait = std::chrono::milliseconds(std::max<qint64>(at - now(), 0));
    if (!due_.isActive() || due_.remainingTimeAsDuration() > wait)
        due_.start(wait);
}

bool PaintCoalescer::startFrame(qint64 at) {
    holding_ = false;
    due_.stop();
    lastFrame_ = at;
    exchangeFrame_ = exchangeSinceFrame_;
    exchangeSinceFrame_ = false;
    if (settling_.empty())
        return false;
    // A frame that falls between a request and its reply leaves what the request changed to
    // the frame after the reply, which may well change it back; for kLatest at most.
    if (awaitingReply_ && at < replyDueBy_ && at - settlingSince_ < kLatest.count()) {
        firstPending_ = settlingSince_;
        schedule(nextChance(at));
        return false;
    }
    return settleAll();
}

bool PaintCoalescer::settleAll() {
    bool repaints = false;
    for (widgets::Settling* widget : std::exchange(settling_, {}))
        repaints = widget->settle() || repaints;
    return repaints;
}

}  // namespace app
