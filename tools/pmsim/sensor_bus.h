#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sensor.h"

namespace pmsim {

// Several sensors on one RS-485 line. Each answers the requests for its own address; when
// more than one answers the same request (the address-read address, or two sensors at one
// address) their replies go out at the same time and collide.
class SensorBus {
  public:
    explicit SensorBus(const std::vector<SensorConfig>& sensors);

    // What the master receives for one request frame: one sensor's reply, the collision of
    // several, or nothing.
    std::optional<std::vector<std::uint8_t>> answer(std::span<const std::uint8_t> request,
                                                    std::optional<std::uint8_t> exception = {});

    std::vector<Sensor>& sensors() { return sensors_; }

  private:
    std::vector<Sensor> sensors_;
};

// Replies sent at once: wherever any talker drives a 0 bit the line carries a 0, over the
// length of the longest reply. The result never passes as a frame: should its CRC happen
// to hold, its last byte is turned, as real collisions show up as bad frames.
std::vector<std::uint8_t> Collide(const std::vector<std::vector<std::uint8_t>>& replies);

}  // namespace pmsim
