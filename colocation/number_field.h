#pragma once

#include <optional>
#include <string_view>

namespace colocation {

// A value field: empty for a blank or a missing-value mark, the number, or nothing in
// `invalid` when the text is no finite number.
struct NumberField {
    bool ok = true;
    std::optional<double> value;
};

NumberField ReadNumberField(std::string_view text);

}  // namespace colocation
