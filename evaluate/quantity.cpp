/*
 * Maps a quantity to its fixed texts; any value but Pm25 gets PM10's.
 */
#include "evaluate/quantity.h"

namespace evaluate {

std::string_view QuantityKey(Quantity quantity) {
    return quantity == Quantity::Pm25 ? "pm25" : "pm10";
}

std::string_view QuantityName(Quantity quantity) {
    return quantity == Quantity::Pm25 ? "PM2.5" : "PM10";
}

}  // namespace evaluate
