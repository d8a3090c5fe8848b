/*
 * Turns field text into numbers and numbers into frame bytes. ParseNumber trims the text, checks
 * it against a fixed grammar and only then converts it; the rounding functions and ToFrameByte are
 * separate steps, so that each field can choose its own rounding.
 */
#include "modbus/field_number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace modbus {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipDigits(std::string_view s, std::size_t i) {
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    return i;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Checks the grammar by hand so that from_chars never sees what it would also take
// (inf, nan, hex floats) and a leading '+', which it does not take.
bool MatchesNumberGrammar(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const std::size_t intStart = i;
    i = SkipDigits(s, i);
    bool haveDigits = i > intStart;
    if (i < s.size() && s[i] == '.') {
        // Steps past the point before the fraction is measured. Both "5." and ".5" have a digit on
        // one side and pass; a lone "." does not.
        const std::size_t fracStart = ++i;
        i = SkipDigits(s, i);
        haveDigits = haveDigits || i > fracStart;
    }
    if (!haveDigits)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t expStart = i;
        i = SkipDigits(s, i);
        // An exponent sign or letter without digits, as in "1e" or "1e+", is refused.
        if (i == expStart)
            return false;
    }
    // Characters left over, as in "12x" or "1 2", make the text not numeric.
    return i == s.size();
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
    std::string_view s = TrimBlanks(text);
    if (!MatchesNumberGrammar(s))
        return std::nullopt;
    // The grammar has refused empty text, so there is a first character to look at.
    if (s.front() == '+')
        s.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Text can fit the grammar and still be too large: 1e999 fails here with a range error.
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double NumberOrZero(std::string_view text) {
    return ParseNumber(text).value_or(0.0);
}

double IntegerPart(double v) {
    return std::floor(v);
}

double RoundHalfEven(double v) {
    const double below = std::floor(v);
    const double rest = v - below;
    if (rest < 0.5)
        return below;
    if (rest > 0.5)
        return below + 1;
    // On a tie, an even lower neighbour wins. For -1.5 that is -2; for -0.5 it is the odd -1, so
    // the result is 0.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

std::optional<std::uint8_t> ToFrameByte(double whole) {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(whole >= 0 && whole <= 255))
        return std::nullopt;
    return static_cast<std::uint8_t>(whole);
}

}  // namespace modbus
