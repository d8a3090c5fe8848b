#pragma once

#include <QLineEdit>
#include <QString>
#include <optional>

// Reading the window's texts as numbers, through the one set of conversions in modbus/.
namespace form {

std::optional<double> NumberIn(const QLineEdit& box);
std::optional<double> NumberIn(const QString& text);

}  // namespace form
