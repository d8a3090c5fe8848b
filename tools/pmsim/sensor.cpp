/*
 * Answers one request frame at a time from a small register state. answer() lets body() choose the
 * read or write path, carry the request out and build the reply, then may replace that reply with
 * an exception and adds the CRC last. Measurements sit in tenths in values_; a read sends them
 * and, unless they are fixed, moves them one random step afterwards. The walk and the reading
 * noise share one seeded generator, so the same requests in the same order give the same replies.
 */
#include "sensor.h"

#include <algorithm>

#include "modbus/crc16.h"
#include "modbus/request_frames.h"

namespace pmsim {
namespace {

constexpr std::size_t kMaxReadCount = 125;  // MODBUS limit for one read
constexpr std::uint8_t kBroadcast = 0;
constexpr std::uint8_t kMaxAssignableAddress = 250;

// Where each value wanders, in tenths: a lived-in room, inside the ranges the window's unit
// labels give.
struct Band {
    std::uint16_t low, high, start, step;
};
constexpr std::array<Band, kMeasurementRegisters> kBands = {{
    {50, 800, 123, 6},    // PM2.5 5 .. 80 ug/m3
    {100, 1500, 200, 8},  // PM10 10 .. 150 ug/m3
    {150, 320, 270, 2},   // 15 .. 32 C
    {200, 850, 600, 5},   // 20 .. 85 %RH
}};

// Reads a word high byte first: bytes 01 2C give 300. Both at and at + 1 must lie inside the
// frame.
std::uint16_t Word(std::span<const std::uint8_t> frame, std::size_t at) {
    return static_cast<std::uint16_t>(frame[at] << 8 | frame[at + 1]);
}

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::vector<std::uint8_t> ExceptionBody(std::uint8_t address, std::uint8_t function,
                                        std::uint8_t code) {
    return {address, static_cast<std::uint8_t>(function | 0x80), code};
}

std::vector<std::uint8_t> ExceptionBody(std::uint8_t address, std::uint8_t function,
                                        Exception code) {
    return ExceptionBody(address, function, static_cast<std::uint8_t>(code));
}

}  // namespace

void AppendCrc(std::vector<std::uint8_t>& frame) {
    const std::uint16_t crc = modbus::Crc16Value(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

Sensor::Sensor(SensorConfig config)
    : address_(config.address),
      fixed_(config.fixed.has_value()),
      echoAddressChange_(config.echoAddressChange),
      ignoreAddressWrite_(config.ignoreAddressWrite),
      silent_(config.silent),
      exception_(config.exception),
      random_(config.seed),
      gain_(config.gain),
      offset_(config.offset),
      noise_(config.noise) {
    for (std::size_t i = 0; i < kMeasurementRegisters; ++i)
        values_[i] = kBands[i].start;
    if (config.fixed)
        values_ = *config.fixed;
}

void Sensor::setMeasurements(const Measurements& values) {
    values_ = values;
    fixed_ = true;
}

void Sensor::walk() {
    if (fixed_)
        return;
    for (std::size_t i = 0; i < kMeasurementRegisters; ++i) {
        const Band& band = kBands[i];
        std::uniform_int_distribution<int> step(-band.step, band.step);
        const int next = values_[i] + step(random_);
        // For PM2.5, 52 with a draw of -6 gives 46, which the clamp lifts to 50.
        values_[i] = static_cast<std::uint16_t>(std::clamp<int>(next, band.low, band.high));
    }
}

std::optional<std::uint16_t> Sensor::readRegister(std::uint16_t reg) const {
    if (reg < kMeasurementRegisters)
        return values_[reg];
    if (reg == modbus::kAddressRegister)
        return address_;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Sensor::answer(std::span<const std::uint8_t> request,
                                                        std::optional<std::uint8_t> exception) {
    // Runs before the silent and exception checks, so a silent sensor still takes a new address
    // and its values still walk.
    std::optional<std::vector<std::uint8_t>> reply = body(request);
    if (!reply || silent_)
        return std::nullopt;
    if (!exception)
        exception = exception_;
    if (exception)
        *reply = ExceptionBody(address_, request[1], *exception);
    AppendCrc(*reply);
    return reply;
}

std::optional<std::vector<std::uint8_t>> Sensor::body(std::span<const std::uint8_t> request) {
    if (request.size() < 4)
        return std::nullopt;
    const std::uint8_t to = request[0];
    const std::uint8_t function = request[1];
    // Every sensor answers a read sent to the address-read address, from its own address,
    // with its address in each register read.
    const bool addressRead = to == modbus::kReadAddressDevice && to != address_ &&
                             function == modbus::kReadHoldingRegisters;
    // A broadcast is dropped without being carried out, so it cannot set an address.
    if (to == kBroadcast || (to != address_ && !addressRead))
        return std::nullopt;

    switch (function) {
        case modbus::kReadHoldingRegisters:
            // Eight bytes are address, function, two words and CRC; another length ends in the
            // illegal-function answer below.
            if (request.size() != 8)
                break;
            return bodyOfRead(request, addressRead);
        case modbus::kWriteSingleRegister:
            if (request.size() != 8)
                break;
            return bodyOfWrite(request);
        default:
            break;
    }
    return ExceptionBody(address_, function, Exception::IllegalFunction);
}

std::vector<std::uint8_t> Sensor::bodyOfRead(std::span<const std::uint8_t> request,
                                             bool addressView) {
    const std::uint16_t start = Word(request, 2);
    const std::uint16_t count = Word(request, 4);
    // The limit of 125 registers keeps the reply's byte count, at most 250, within its single
    // byte.
    if (count == 0 || count > kMaxReadCount)
        return ExceptionBody(address_, request[1], Exception::IllegalDataValue);
    std::vector<std::uint8_t> reply{address_, request[1], static_cast<std::uint8_t>(2 * count)};
    // The 32-bit counter can pass 65535; a 16-bit one would wrap and never reach the end for start
    // 65535, count 1.
    for (std::uint32_t reg = start; reg < std::uint32_t{start} + count; ++reg) {
        const std::optional<std::uint16_t> value =
            addressView ? std::optional<std::uint16_t>(address_)
                        : readRegister(static_cast<std::uint16_t>(reg));
        // One unknown register fails the whole read, and the values do not walk.
        if (!value)
            return ExceptionBody(address_, request[1], Exception::IllegalDataAddress);
        PutWord(reply, addressView ? *value : reading(reg));
    }
    // Walks after the reply is built, so the registers of one reply belong to the same moment.
    if (!addressView)
        walk();
    return reply;
}

std::uint16_t Sensor::reading(std::size_t reg) {
    const std::uint16_t air = *readRegister(static_cast<std::uint16_t>(reg));
    // Registers past PM10, and a sensor with neutral settings, are returned without a random draw.
    if (reg > 1 || (gain_ == 1 && offset_ == 0 && noise_ == 0))
        return air;
    // The distribution needs a positive deviation, so 1 stands in when noise is off and nothing is
    // drawn.
    std::normal_distribution<double> noise(0, noise_ > 0 ? noise_ : 1);
    // Works in whole units, then returns to tenths: air 200 with gain 1.1 and offset 2 gives 22 +
    // 2 = 24, sent as 240.
    const double value = gain_ * air / 10.0 + offset_ + (noise_ > 0 ? noise(random_) : 0);
    return static_cast<std::uint16_t>(std::clamp(std::lround(value * 10), 0L, 65535L));
}

// The sensor acknowledges a new address with six bytes: its address, 06, a byte count of 1,
// the new address, and the CRC. The window reads the new address at index 3.
std::vector<std::uint8_t> Sensor::bodyOfWrite(std::span<const std::uint8_t> request) {
    const std::uint16_t reg = Word(request, 2);
    const std::uint16_t value = Word(request, 4);
    if (reg != modbus::kAddressRegister)
        return ExceptionBody(address_, request[1], Exception::IllegalDataAddress);
    // Checked before narrowing to a byte, where 257 would become address 1.
    if (value == kBroadcast || value > kMaxAssignableAddress)
        return ExceptionBody(address_, request[1], Exception::IllegalDataValue);
    // Kept because the acknowledgement goes out from the old address, while address_ may already
    // hold the new one.
    const std::uint8_t answeringAddress = address_;
    const auto newAddress = static_cast<std::uint8_t>(value);
    if (!ignoreAddressWrite_)
        address_ = newAddress;
    // Leaves off the request's CRC, since answer() appends one.
    if (echoAddressChange_)
        return {request.begin(), request.end() - 2};
    return {answeringAddress, request[1], 1, newAddress};
}

}  // namespace pmsim
