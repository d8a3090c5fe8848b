/*
 * Turns the text of one CSV field into a number, a missing value or a refusal. Blanks are trimmed
 * first, so " NA " still counts as missing.
 */
#include "colocation/number_field.h"

#include <charconv>
#include <cmath>

namespace colocation {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsMissingMark(std::string_view text) {
    static constexpr std::string_view kMarks[] = {"NA",  "na",   "N/A",  "n/a", "NaN", "nan",
                                                  "NAN", "null", "NULL", "-",   "--"};
    for (std::string_view mark : kMarks) {
        if (text == mark) {
            return true;
        }
    }
    return false;
}

}  // namespace

NumberField ReadNumberField(std::string_view text) {
    text = Trimmed(text);
    if (text.empty() || IsMissingMark(text)) {
        return {};
    }
    // std::from_chars accepts a minus sign but no plus.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12.3x" stops before the x and is refused, as are "inf" and
    // 1e999, which is out of range for a double.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return {false, std::nullopt};
    }
    return {true, value};
}

}  // namespace colocation
