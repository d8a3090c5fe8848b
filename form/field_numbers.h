#pragma once

#include <QLineEdit>
#include <optional>

// Reading the window's texts as numbers, through the one set of conversions in modbus/.
namespace form {

std::optional<double> NumberIn(const QLineEdit& box);

}  // namespace form
