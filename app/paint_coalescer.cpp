#include "app/paint_coalescer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>

namespace app {

namespace {

PaintCoalescer::Clock SteadyClock() {
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    return [elapsed] { return elapsed->elapsed(); };
}

}  // namespace

PaintCoalescer::PaintCoalescer(QWidget& window) : PaintCoalescer(window, SteadyClock()) {}

PaintCoalescer::PaintCoalescer(QWidget& window, Clock clock)
    : QObject(&window), window_(window), clock_(std::move(clock)) {
    due_.setSingleShot(true);
    due_.setTimerType(Qt::PreciseTimer);
    connect(&due_, &QTimer::timeout, this, &PaintCoalescer::paintOrWait);
    window_.installEventFilter(this);
}

void PaintCoalescer::requestSent() {
    awaitingReply_ = true;
    replyFrame_ = false;
    replyDueBy_ = now() + kLatest.count();
    exchangeSinceFrame_ = true;
}

void PaintCoalescer::replyHandled() {
    const qint64 at = now();
    replyPeriod_ = lastReply_ < 0 ? 0 : at - lastReply_;
    lastReply_ = at;
    awaitingReply_ = false;
    if (!window_.isVisible())
        return;  // the widgets settle when the window is shown
    // What the request changed, its reply may have changed back: asked now, the widgets
    // mark for the next frame only what still differs from their last paint.
    settleAll();
    if (!pending())
        return;
    // A frame painted with a reply costs no wake-up of its own.
    replyFrame_ = frameWithReply(at);
    schedule(at);  // after the handlers of this event have made their changes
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
    return !exchangeFrame_ || replyFrame_ || at >= frameChance();
}

qint64 PaintCoalescer::nextChance(qint64 at) const {
    qint64 next = firstPending_ + kLatest.count();
    if (awaitingReply_ && at < replyDueBy_)
        next = std::min(next, replyDueBy_);
    else if (exchangeFrame_)
        next = std::min(next, frameChance());
    return next;
}

qint64 PaintCoalescer::frameChance() const {
    const qint64 end = lastFrame_ + kFrameInterval.count();
    if (replyPeriod_ <= 0 || replyPeriod_ > kFrameInterval.count())
        return end;
    // The next reply, if it comes within half a period after the end, paints the frame;
    // this time passes only if it does not come.
    const qint64 nextReply = lastReply_ + replyPeriod_;
    if (nextReply >= end && nextReply < end + replyPeriod_ / 2)
        return nextReply + replyPeriod_ / 2;
    return end;
}

bool PaintCoalescer::frameWithReply(qint64 at) const {
    if (!exchangeFrame_ || replyPeriod_ <= 0)
        return false;
    const qint64 end = lastFrame_ + kFrameInterval.count();
    return at - lastFrame_ >= kFrameInterval.count() / 2 && at + replyPeriod_ / 2 >= end;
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
    replyFrame_ = false;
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
