#include "form/receive_handler.h"

#include <QLocale>

#include "form/field_numbers.h"
#include "form/text_box.h"
#include "modbus/field_number.h"
#include "modbus/hex_text.h"

namespace form {

ReceiveHandler::ReceiveHandler(const HandlerContext& context, ReceiveControls controls)
    : MSComm1_(context.MSComm1),
      state_(context.state),
      controls_(controls),
      status_(context.status) {}

void ReceiveHandler::OnComm(int event) {
    ++state_.ReceiveCount;
    controls_.lblErrCounter->setText(QString::number(state_.ReceiveCount));
    if (event != serial::comEvReceive)
        return;

    const std::vector<std::uint8_t> bytes = MSComm1_.Input();
    MSComm1_.setInBufferCount(0);
    SetBoxText(*controls_.txtState, QString::fromLatin1(modbus::ReceivedBytesText(bytes)));

    // The start register is read now, not when the request went out.
    const double start = modbus::IntegerPart(NumberIn(*controls_.txtStartID).value_or(0.0));
    show(modbus::DecodeReply(bytes, state_.ReplyKind, start));
    status_.bringToFront(StatusImage::imgConnected);
}

void ReceiveHandler::show(const modbus::ReplyEffects& effects) {
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    for (std::size_t box = 0; box < controls_.txtValue.size(); ++box) {
        QLineEdit* value = controls_.txtValue[box];
        if (effects.values[box]) {
            // QLineEdit repaints on every setText, also of the text it shows already.
            const QString text =
                QString::fromStdString(modbus::FormatTenths(*effects.values[box], separator));
            if (value->text() != text)
                value->setText(text);
        }
        if (effects.black[box] && value->palette().color(QPalette::Text) != Qt::black) {
            QPalette palette = value->palette();
            palette.setColor(QPalette::Text, Qt::black);
            value->setPalette(palette);
        }
    }
    if (effects.address) {
        const QString address = QString::number(*effects.address);
        controls_.txtSetID0->setText(address);
        controls_.txtStationID->setText(address);
    }
}

}  // namespace form
