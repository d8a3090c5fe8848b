#include "form/judged_reply.h"

#include <QLocale>

#include "modbus/tenths_text.h"

namespace form {

void SetValueColour(QLineEdit& box, const QColor& colour) {
    if (box.palette().color(QPalette::Text) == colour)
        return;
    QPalette palette = box.palette();
    palette.setColor(QPalette::Text, colour);
    box.setPalette(palette);
}

void ShowJudgedReply(const ReplyBoxes& boxes, const modbus::Judgement& judgement) {
    if (!judgement.showsValues())
        return;
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    for (std::size_t box = 0; box < boxes.txtValue.size(); ++box) {
        const std::optional<std::uint16_t> tenths =
            judgement.value(static_cast<modbus::Quantity>(box));
        if (!tenths)
            continue;
        // QLineEdit repaints on every setText, also of the text it shows already.
        const QString text = QString::fromStdString(modbus::FormatTenths(*tenths, separator));
        if (boxes.txtValue[box]->text() != text)
            boxes.txtValue[box]->setText(text);
        SetValueColour(*boxes.txtValue[box], Qt::black);
    }
    if (judgement.address) {
        const QString address = QString::number(*judgement.address);
        boxes.txtSetID0->setText(address);
        boxes.txtStationID->setText(address);
    }
}

}  // namespace form
