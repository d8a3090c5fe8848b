#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// Bytes written as blank-separated hex, as frames are printed: "01 03 00 00".
inline std::vector<std::uint8_t> Hex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    std::string b;
    while (in >> b)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(b, nullptr, 16)));
    return bytes;
}

}  // namespace testing_support
