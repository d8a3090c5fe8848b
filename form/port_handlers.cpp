#include "form/port_handlers.h"

#include <QCoreApplication>

#include "form/port_message.h"
#include "serial/line_settings.h"

namespace port {

PortHandlers::PortHandlers(const form::HandlerContext& context)
    : MSComm1_(context.MSComm1),
      state_(context.state),
      model_(context.model),
      status_(context.status),
      messages_(context.messages) {}

QString PortHandlers::settingsText() const {
    return serial::SettingsTextFor(state_.CommRate);
}

void PortHandlers::OpenOnComm() {
    MSComm1_.setRThreshold(1);
    MSComm1_.setInputMode(1);
}

// Every step of the port handler may fail; a failed step is passed over and the next runs.
void PortHandlers::Combo1Click() {
    if (model_.port().open)
        MSComm1_.setPortOpen(false);
    const int index = model_.portChoice();
    if (index < 0) {
        messages_.show({QCoreApplication::translate("PortHandlers", "请选择端口")});
        return;
    }
    // The entry's position names the port; its text is not parsed.
    MSComm1_.setCommPort(index + 1);
    state_.CommNum = static_cast<std::int16_t>(MSComm1_.CommPort());
    MSComm1_.setSettings(settingsText());
    if (model_.port().open)
        return;
    // A port that cannot be opened stays closed, without a message, but not behind a green
    // disc.
    if (!MSComm1_.setPortOpen(true))
        status_.bringToFront(form::StatusImage::imgNotConnected);
    OpenOnComm();
    state_.PortReady = true;
}

void PortHandlers::Combo2Click() {
    bool ok = false;
    const int rate = model_.rateChoice().toInt(&ok);
    if (!ok)
        return;
    state_.CommRate = static_cast<std::int16_t>(rate);
    if (model_.port().open) {
        MSComm1_.setPortOpen(false);
        MSComm1_.setSettings(settingsText());
        // A reopen that fails leaves the port closed; the next request reports it.
        MSComm1_.setPortOpen(true);
    } else {
        MSComm1_.setSettings(settingsText());
    }
}

void PortHandlers::cmdComClick() {
    if (!model_.port().open) {
        MSComm1_.setSettings(settingsText());
        status_.bringToFront(form::StatusImage::imgConnected);
    } else {
        status_.bringToFront(form::StatusImage::imgConnected);
        // Reopens with the settings it had.
        MSComm1_.setPortOpen(false);
    }
    if (MSComm1_.setPortOpen(true))
        return;
    status_.bringToFront(form::StatusImage::imgNotConnected);
    messages_.show(
        {form::WithPortReason(QCoreApplication::translate("PortHandlers", "串口已打开或被占用！"),
                              MSComm1_),
         QCoreApplication::translate("PortHandlers", "出错提示"), true});
}

void PortHandlers::Command1Click() {
    status_.bringToFront(form::StatusImage::imgNotConnected);
    if (model_.port().open)
        MSComm1_.setPortOpen(false);
}

}  // namespace port
