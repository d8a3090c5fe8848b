/*
 * Ties widgets and the serial port to the model: each function copies the present state once, then
 * follows change signals.
 */
#include "form/form_binding.h"

namespace form {

void BindField(FormModel& model, FormModel::Field field, QLineEdit& box) {
    model.setField(field, box.text());
    QObject::connect(&box, &QLineEdit::textChanged, &model,
                     [&model, field](const QString& text) { model.setField(field, text); });
    QObject::connect(&model, &FormModel::fieldChanged, &box,
                     [&box, field](FormModel::Field changed, const QString& text) {
                         // The signal comes for every field, hence the filter. Comparing the texts
                         // ends the echo: typed text returns here equal, and setText() would move
                         // the cursor.
                         if (changed == field && box.text() != text)
                             box.setText(text);
                     });
}

void FollowPort(FormModel& model, serial::SerialPort& port) {
    const auto follow = [&model, &port] {
        const bool open = port.PortOpen();
        // A closed port is given an empty path but keeps its baud rate.
        model.setPort({open, open ? port.devicePath() : QString(), port.baudRate()});
    };
    follow();
    QObject::connect(&port, &serial::SerialPort::portStateChanged, &model, follow);
}

}  // namespace form
