/*
 * Counts the events of the serial control and turns received bytes into values in the window.
 * OnComm takes the bytes from the port and has DecodeReply interpret them by the ReplyKind that
 * the sender stored in the shared link state; show then applies the resulting effects to the
 * controls.
 */
#include "measure/receive_handler.h"

#include <QLocale>

#include "measure/control_numbers.h"
#include "modbus/field_number.h"
#include "modbus/hex_text.h"
#include "serial/text_box.h"

namespace measure {

ReceiveHandler::ReceiveHandler(serial::SerialPort& MSComm1, serial::LinkState& state,
                               ReceiveControls controls, serial::StatusIndicator& status)
    : MSComm1_(MSComm1), state_(state), c_(controls), status_(status) {}

void ReceiveHandler::OnComm() {
    // Counted before the event type is tested, so events without data raise the number too.
    // Measurement compares this caption with its request count and sends nothing while it is
    // ahead.
    ++state_.ReceiveCount;
    c_.lblErrCounter->setText(QString::number(state_.ReceiveCount));
    if (MSComm1_.CommEvent() != serial::comEvReceive)
        return;

    const std::vector<std::uint8_t> bytes = MSComm1_.Input();
    MSComm1_.setInBufferCount(0);
    serial::SetBoxText(*c_.txtState, QString::fromLatin1(modbus::ReceivedBytesText(bytes)));

    // The start register is read now, not when the request went out.
    const double start = modbus::IntegerPart(NumberIn(*c_.txtStartID).value_or(0.0));
    // A start field that is not numeric has become 0, which the decoder treats like register 1.
    show(modbus::DecodeReply(bytes, state_.ReplyKind, start));
    status_.bringToFront(serial::StatusImage::imgConnected);
}

// An effect that is empty leaves its control as it is, so a short reply does not blank the boxes
// it fails to reach.
void ReceiveHandler::show(const modbus::ReplyEffects& effects) {
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    for (std::size_t box = 0; box < c_.txtValue.size(); ++box) {
        QLineEdit* value = c_.txtValue[box];
        if (effects.values[box]) {
            // QLineEdit repaints on every setText, also of the text it shows already.
            const QString text =
                QString::fromStdString(modbus::FormatTenths(*effects.values[box], separator));
            if (value->text() != text)
                value->setText(text);
        }
        if (effects.black[box] && value->palette().color(QPalette::Text) != Qt::black) {
            // The colour is changed in a copy of the box's own palette, which keeps its other
            // colours.
            QPalette palette = value->palette();
            palette.setColor(QPalette::Text, Qt::black);
            value->setPalette(palette);
        }
    }
    if (effects.address) {
        const QString address = QString::number(*effects.address);
        c_.txtSetID0->setText(address);
        // Measurement takes its device address from this box, so the next request goes to the
        // address just reported.
        c_.txtStationID->setText(address);
    }
}

}  // namespace measure
