#pragma once

#include <array>
#include <optional>
#include <string_view>

// The two quantities a co-location judges.
namespace evaluate {

enum class Quantity { Pm25 = 0, Pm10 = 1 };
inline constexpr std::array<Quantity, 2> kQuantities{Quantity::Pm25, Quantity::Pm10};

// The stable key for files and scripts, "pm25" or "pm10", and the name people read, "PM2.5".
std::string_view QuantityKey(Quantity quantity);
std::string_view QuantityName(Quantity quantity);

// One row's values of both quantities; a value the row does not hold is empty.
struct Values {
    std::optional<double> pm25;
    std::optional<double> pm10;

    const std::optional<double>& Of(Quantity quantity) const {
        return quantity == Quantity::Pm25 ? pm25 : pm10;
    }
};

}  // namespace evaluate
