/*
 * Carries a judged reply to the widgets in two halves that meet only in the FormModel:
 * ShowJudgedReply puts the values and the address into it, and the slots that BindReplyBoxes
 * connects copy them to the boxes. The binding has to come first, since a signal emitted earlier
 * is not repeated.
 */
#include "form/judged_reply.h"

#include <QLocale>

#include "modbus/tenths_text.h"

namespace form {
namespace {

const QColor kStaleValue(128, 128, 128);

}  // namespace

void SetValueColour(QLineEdit& box, const QColor& colour) {
    // Setting a palette makes the box repaint, so an unchanged colour stops here.
    if (box.palette().color(QPalette::Text) == colour)
        return;
    QPalette palette = box.palette();
    palette.setColor(QPalette::Text, colour);
    box.setPalette(palette);
}

void ShowJudgedReply(FormModel& model, const modbus::Judgement& judgement) {
    if (!judgement.showsValues())
        return;
    // The system's locale is read once, at start-up.
    static const std::string separator = QLocale::system().decimalPoint().toStdString();
    for (int box = 0; box < modbus::kValueBoxes; ++box) {
        const std::optional<std::uint16_t> tenths =
            judgement.value(static_cast<modbus::Quantity>(box));
        if (tenths)
            model.renewValue(box, QString::fromStdString(modbus::FormatTenths(*tenths, separator)));
    }
    // After the loop, so that one signal covers the whole reply.
    model.valuesDone();
    if (judgement.address)
        model.reportAddress(*judgement.address);
}

void BindReplyBoxes(FormModel& model, const ReplyBoxes& boxes) {
    // The first value box is the context object, so the connection ends with it.
    QObject::connect(&model, &FormModel::valuesChanged, boxes.txtValue[0],
                     [&model, boxes](int changed) {
                         for (int box = 0; box < modbus::kValueBoxes; ++box) {
                             // With changed = 5 (binary 101), boxes 0 and 2 are updated and the
                             // others skipped.
                             if ((changed & (1 << box)) == 0)
                                 continue;
                             const FormModel::Value& v = model.value(box);
                             QLineEdit& edit = *boxes.txtValue[static_cast<std::size_t>(box)];
                             // QLineEdit repaints on every setText, also of the text it shows.
                             if (v.fresh && edit.text() != v.text)
                                 edit.setText(v.text);
                             // A stale box keeps its last text and only turns grey.
                             SetValueColour(edit, v.fresh ? QColor(Qt::black) : kStaleValue);
                         }
                     });
    QObject::connect(&model, &FormModel::addressReported, boxes.txtSetID0, [boxes](int address) {
        const QString text = QString::number(address);
        boxes.txtSetID0->setText(text);
        boxes.txtStationID->setText(text);
    });
}

}  // namespace form
