#pragma once

#include <QLineEdit>

#include "form/form_model.h"
#include "serial/serial_port.h"

namespace form {

// A text field and the model's copy of it, kept equal both ways: every change of the box's
// text (typed or set by the program) reaches the model, and the model's changes show in the
// box. The model starts from what the box holds.
void BindField(FormModel& model, FormModel::Field field, QLineEdit& box);

// The model's port state follows the serial control: opened, closed, hung up or set to
// another rate, by whichever part of the program.
void FollowPort(FormModel& model, serial::SerialPort& port);

}  // namespace form
