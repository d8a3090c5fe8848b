#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

// The particulate-matter sensor as a MODBUS RTU slave: its registers, its address and its
// answers to whole request frames. No I/O and no clock.
namespace pmsim {

constexpr std::uint8_t kDefaultAddress = 1;
// Holding registers 0 to 3, in tenths: PM2.5 (ug/m3), PM10 (ug/m3), temperature (C), RH (%).
constexpr std::size_t kMeasurementRegisters = 4;
using Measurements = std::array<std::uint16_t, kMeasurementRegisters>;

// MODBUS exception codes.
enum class Exception : std::uint8_t {
    IllegalFunction = 0x01,
    IllegalDataAddress = 0x02,
    IllegalDataValue = 0x03,
};

struct SensorConfig {
    std::uint8_t address = kDefaultAddress;
    // Values that stay as given; without them the values walk like a room's air.
    std::optional<Measurements> fixed;
    std::uint32_t seed = 1;
    // Answer an address change with the plain MODBUS echo of the request instead of the
    // sensor's own acknowledgement (see answerAddressChange).
    bool echoAddressChange = false;
    // Acknowledge an address change as usual but keep the old address, as a sensor whose
    // setting did not take does.
    bool ignoreAddressWrite = false;
    // Hears requests but never answers, as a sensor whose transmitter died.
    bool silent = false;
    // Answers every request for it with this MODBUS exception code.
    std::optional<std::uint8_t> exception;
    // How it reads the air: PM2.5 and PM10 as gain × air + offset + noise (a standard
    // deviation in ug/m3), the air being its wandering or fixed values.
    double gain = 1;
    double offset = 0;
    double noise = 0;
};

class Sensor {
  public:
    explicit Sensor(SensorConfig config = {});

    // The reply to one request frame whose CRC has been checked, or nothing when the
    // sensor stays silent (another device's address, a broadcast). With an exception code,
    // a request it would answer is carried out as usual but answered with that exception.
    std::optional<std::vector<std::uint8_t>> answer(std::span<const std::uint8_t> request,
                                                    std::optional<std::uint8_t> exception = {});

    std::uint8_t address() const { return address_; }
    const Measurements& measurements() const { return values_; }
    // Fixes the values from now on.
    void setMeasurements(const Measurements& values);

  private:
    std::optional<std::uint16_t> readRegister(std::uint16_t reg) const;
    // Replies without their CRC, which answer() appends.
    std::optional<std::vector<std::uint8_t>> body(std::span<const std::uint8_t> request);
    std::vector<std::uint8_t> bodyOfRead(std::span<const std::uint8_t> request, bool addressView);
    std::vector<std::uint8_t> bodyOfWrite(std::span<const std::uint8_t> request);
    void walk();

    std::uint8_t address_;
    Measurements values_;
    bool fixed_;
    bool echoAddressChange_;
    bool ignoreAddressWrite_;
    bool silent_;
    std::optional<std::uint8_t> exception_;
    std::mt19937 random_;
    double gain_;
    double offset_;
    double noise_;
    // The particulate registers as this sensor reads the air.
    std::uint16_t reading(std::size_t reg);
};

// Appends the CRC-16 of the bytes, low-order byte first.
void AppendCrc(std::vector<std::uint8_t>& frame);

}  // namespace pmsim
