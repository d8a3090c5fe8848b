/*
 * Holds back a callback until the window has painted, by filtering the events of the widget and
 * then of its platform window. The first expose, a queued check that finds the window hidden, and
 * a timer all lead to run. An empty step_ marks the work as done, so the first of them wins.
 */
#include "app/after_first_frame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace app {
namespace {

constexpr std::chrono::seconds kLatestStep{1};

}  // namespace

AfterFirstFrame::AfterFirstFrame(QWidget& window, std::function<void()> step)
    : QObject(&window), window_(window), step_(std::move(step)) {
    window_.installEventFilter(this);
    // Queued, so that the caller can still show the window after constructing this object.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!window_.isVisible())
                run();
            else if (!done())
                QTimer::singleShot(kLatestStep, this, &AfterFirstFrame::run);
        },
        Qt::QueuedConnection);
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show && handle_.isNull() && !done()) {
        // The platform window exists once the widget is being shown.
        handle_ = window_.windowHandle();
        if (handle_)
            handle_->installEventFilter(this);
        return false;
    }
    if (watched == handle_ && event->type() == QEvent::Expose && handle_->isExposed()) {
        handle_->removeEventFilter(this);
        // Delivered by hand; returning true afterwards keeps Qt from delivering it again.
        const bool handled = watched->event(event);  // paints and shows the first frame
        run();
        return handled;
    }
    return false;
}

void AfterFirstFrame::run() {
    if (!step_)
        return;
    window_.removeEventFilter(this);
    if (handle_)
        handle_->removeEventFilter(this);
    // Moved out and emptied before the call: a nested run returns at once, and the callable
    // outlives this object should the step delete it.
    const std::function<void()> step = std::move(step_);
    step_ = nullptr;
    step();
}

}  // namespace app
