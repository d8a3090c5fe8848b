#pragma once

#include <QLabel>
#include <QLineEdit>
#include <optional>

// Reading the window's texts as numbers, through the one set of conversions in modbus/.
namespace form {

std::optional<double> NumberIn(const QLineEdit& box);
// A counter caption's value (0 for a caption that is not a number).
double CaptionValue(const QLabel& label);

}  // namespace form
