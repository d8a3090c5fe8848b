/*
 * Offers one request to several sensors sharing a line and merges what they answer: no reply gives
 * nothing, one passes through unchanged, and several are overlaid by Collide() into a frame with a
 * bad CRC.
 */
#include "sensor_bus.h"

#include <algorithm>

#include "modbus/crc16.h"

namespace pmsim {

SensorBus::SensorBus(const std::vector<SensorConfig>& sensors)
    : sensors_(sensors.begin(), sensors.end()) {}

std::optional<std::vector<std::uint8_t>> SensorBus::answer(std::span<const std::uint8_t> request,
                                                           std::optional<std::uint8_t> exception) {
    std::vector<std::vector<std::uint8_t>> replies;
    // Goes on after a first reply, since an address-read request or a duplicate address can make
    // several sensors answer.
    for (Sensor& sensor : sensors_) {
        if (std::optional<std::vector<std::uint8_t>> reply = sensor.answer(request, exception))
            replies.push_back(std::move(*reply));
    }
    if (replies.empty())
        return std::nullopt;
    if (replies.size() == 1)
        return std::move(replies.front());
    return Collide(replies);
}

std::vector<std::uint8_t> Collide(const std::vector<std::vector<std::uint8_t>>& replies) {
    std::size_t longest = 0;
    for (const auto& reply : replies)
        longest = std::max(longest, reply.size());
    std::vector<std::uint8_t> line(longest, 0xFF);  // an idle line reads as ones
    for (const auto& reply : replies) {
        // A zero bit wins: 01 and 02 together read as 00.
        for (std::size_t i = 0; i < reply.size(); ++i)
            line[i] &= reply[i];
    }
    if (line.size() >= 3) {
        const std::uint16_t crc = modbus::Crc16Value(std::span(line).first(line.size() - 2));
        // Identical replies overlay to themselves with a good CRC; inverting the last byte keeps
        // the collision detectable.
        if (line[line.size() - 2] == (crc & 0xFF) && line.back() == (crc >> 8))
            line.back() = static_cast<std::uint8_t>(line.back() ^ 0xFF);
    }
    return line;
}

}  // namespace pmsim
