/*
 * Watches the whole application's input and sets the global cursor flash time to 0 once a
 * single-shot timer runs out. The next input restores the flash time read at construction and
 * starts the timer afresh; stopped_ tells which state holds.
 */
#include "app/caret_blink_timeout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace app {
namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        // Reaching a field counts as input too; mouse movement does not.
        case QEvent::FocusIn:
            return true;
        default:
            return false;
    }
}

}  // namespace

CaretBlinkTimeout::CaretBlinkTimeout(std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), flashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {
    timer_.setSingleShot(true);
    timer_.setInterval(timeout);
    connect(&timer_, &QTimer::timeout, this, &CaretBlinkTimeout::stop);
    qApp->installEventFilter(this);
    timer_.start();
}

CaretBlinkTimeout::~CaretBlinkTimeout() {
    // The flash time belongs to the application, so it must not stay at 0 after this object.
    resume();
}

bool CaretBlinkTimeout::eventFilter(QObject* watched, QEvent* event) {
    if (IsInput(event->type())) {
        resume();
        // Starting a running timer gives it the full interval again.
        timer_.start();
    }
    return QObject::eventFilter(watched, event);
}

void CaretBlinkTimeout::stop() {
    if (stopped_)
        return;
    stopped_ = true;
    QGuiApplication::styleHints()->setCursorFlashTime(0);  // a steady cursor
}

void CaretBlinkTimeout::resume() {
    if (!stopped_)
        return;
    stopped_ = false;
    QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
}

}  // namespace app
