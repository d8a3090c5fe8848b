#include "form/field_numbers.h"

#include "modbus/field_number.h"

namespace form {

std::optional<double> NumberIn(const QLineEdit& box) {
    return modbus::ParseNumber(box.text().toStdString());
}

double CaptionValue(const QLabel& label) {
    return modbus::NumberOrZero(label.text().toStdString());
}

}  // namespace form
