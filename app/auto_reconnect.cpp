#include "app/auto_reconnect.h"

#include <QFileInfo>
#include <QSettings>

#include "exchange/exchange_tracker.h"
#include "form/form_state.h"
#include "form/poll_timer.h"
#include "form/window_seams.h"
#include "serial/logging.h"
#include "serial/open_failure.h"
#include "serial/port_watcher.h"
#include "serial/serial_port.h"
#include "words/port_words.h"

namespace app {
namespace {

const QString kSettingKey = QStringLiteral("ports/autoReconnect");

QSettings WindowSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("pmtest"),
                     QStringLiteral("pmtest"));
}

}  // namespace

AutoReconnect::AutoReconnect(serial::SerialPort& port, form::FormState& state,
                             form::StatusIndicator& status, measure::PollTimer& poll,
                             exchange::ExchangeTracker& tracker, serial::PortWatcher& adapters,
                             QObject* parent)
    : QObject(parent),
      port_(port),
      state_(state),
      status_(status),
      poll_(poll),
      tracker_(tracker),
      enabled_(WindowSettings().value(kSettingKey, false).toBool()) {
    connect(&port_, &serial::SerialPort::OnComm, this, &AutoReconnect::onComm);
    // Polling pauses quietly while the adapter is away, instead of a message box at the next
    // tick that would hold it up until someone closes it; from the first moment, as a tick
    // may come before the hang-up's event.
    connect(&port_, &serial::SerialPort::lineLost, this, [this] {
        if (!enabled_)
            return;
        state_.PortReady = false;
        status_.bringToFront(form::StatusImage::imgNotConnected);
    });
    connect(&adapters, &serial::PortWatcher::portsChanged, this, &AutoReconnect::tryReopen);
    connect(&folder_, &QFileSystemWatcher::directoryChanged, this, &AutoReconnect::tryReopen);
}

void AutoReconnect::setEnabled(bool on) {
    enabled_ = on;
    WindowSettings().setValue(kSettingKey, on);
    if (on && waiting_)
        tryReopen();
}

void AutoReconnect::onComm(int event) {
    if (event != serial::comEvCD)
        return;
    tracker_.lineEvent(exchange::EntryKind::HangUp,
                       words::PortFailureText(port_.failure(), words::Wording::Source),
                       words::PortFailureText(port_.failure(), words::Wording::Translated));
    identity_ = port_.identity();
    commPort_ = port_.CommPort();
    waiting_ = true;
    const QString folder = QFileInfo(port_.devicePath()).absolutePath();
    if (!folder_.directories().contains(folder))
        folder_.addPath(folder);
    if (enabled_)
        qCDebug(serial::lcSerial).noquote() << "waiting in" << folder << "for" << identity_;
    // The adapter may be back already.
    QMetaObject::invokeMethod(this, &AutoReconnect::tryReopen, Qt::QueuedConnection);
}

void AutoReconnect::tryReopen() {
    if (!waiting_ || !enabled_)
        return;
    // The user has opened a port or chosen another one meanwhile: his choice stands.
    if (port_.PortOpen() || port_.CommPort() != commPort_) {
        stopWaiting();
        return;
    }
    // The same adapter under the same number, whatever the kernel calls it now. A try that
    // fails would change the reason that the next message gives, so none is made too early.
    const std::optional<serial::PortEntry> back = port_.directory().deviceForPort(commPort_);
    if (!back || !back->present || back->identity != identity_ || !QFileInfo::exists(back->path))
        return;
    // The settings, the threshold and the input mode are the control's own and stay.
    if (!port_.setPortOpen(true))
        return;
    qCDebug(serial::lcSerial).noquote() << "reconnected" << back->path;
    stopWaiting();
    tracker_.lineEvent(
        exchange::EntryKind::Reconnected,
        words::ReconnectedText(commPort_, port_.devicePath(), words::Wording::Source),
        words::ReconnectedText(commPort_, port_.devicePath(), words::Wording::Translated));
    // Polling that was running goes on: its ticks send again.
    if (poll_.ticking())
        state_.PortReady = true;
    emit reconnected();
}

void AutoReconnect::stopWaiting() {
    waiting_ = false;
    if (!folder_.directories().isEmpty())
        folder_.removePaths(folder_.directories());
}

}  // namespace app
