/*
 * Generates a repeatable co-location data set from a plan. Air precomputes hourly levels from the
 * seed, and WriteDataSet steps through time, reading one true level per poll. Each unit's Sensor
 * turns that level into a reply frame, which is judged like a real exchange and written to the
 * record. The true levels, averaged by the hour, become the reference, so the units can be
 * compared with the air they saw.
 */
#include "colocation_data.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "modbus/exchange_judge.h"
#include "modbus/hex_text.h"
#include "modbus/request_frames.h"
#include "modbus/tenths_text.h"
#include "sensor.h"

namespace pmsim {

namespace {

constexpr std::int64_t kHourMs = 3'600'000;

// The air: a daily swing and a walk from hour to hour, straight between the hours.
class Air {
  public:
    // Builds one level per hour plus two spare, so that interpolation has a right-hand neighbour
    // up to the end: 168 hours give 170 levels.
    Air(std::uint32_t seed, std::int64_t startMs, std::size_t hours) : startMs_(startMs) {
        std::mt19937 random(seed);
        std::normal_distribution<double> step(0, 2.5);
        double walk = 0;
        for (std::size_t h = 0; h <= hours + 1; ++h) {
            // The clamp keeps the random walk from drifting away over a long plan.
            walk = std::clamp(walk + step(random), -12.0, 25.0);
            const double hourOfDay = static_cast<double>((startMs / kHourMs + h) % 24);
            // The swing peaks at 15:00 UTC (18 + 8 = 26) and is lowest at 03:00 (10). With the
            // walk at -12 that would be -2, so 2 is the floor.
            levels_.push_back(
                std::max(2.0, 18 + 8 * std::sin(2 * M_PI * (hourOfDay - 9) / 24) + walk));
        }
    }

    double pm25(std::int64_t timeMs) const {
        const double hours = static_cast<double>(timeMs - startMs_) / kHourMs;
        // Stopping at the last level but one keeps h + 1 inside the vector.
        const auto h = static_cast<std::size_t>(
            std::clamp(std::floor(hours), 0.0, static_cast<double>(levels_.size() - 2)));
        const double share = hours - static_cast<double>(h);
        // At 90 minutes h is 1 and share 0.5, halfway between levels 1 and 2.
        return levels_[h] + (levels_[h + 1] - levels_[h]) * share;
    }
    static double pm10Of(double pm25) { return 1.6 * pm25 + 4; }

  private:
    std::int64_t startMs_;
    std::vector<double> levels_;
};

// Formats UTC time with milliseconds; ms must not be negative, as the divisions round toward zero.
std::string TimeText(std::int64_t ms) {
    const std::int64_t days = ms / 86'400'000;
    std::int64_t rest = ms % 86'400'000;
    // Civil date from days since 1970-01-01.
    const std::int64_t z = days + 719468;
    // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
    // days. For day 20819, z is 740287, era 5, doe 9802, yoe 26 and doy 306; mp 10 then gives day
    // 1, month 1, and the year 2026 goes up by one to 2027.
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[64];
    const auto hour = rest / kHourMs;
    rest %= kHourMs;
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ",
                  static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), static_cast<long long>(hour),
                  static_cast<long long>(rest / 60'000), static_cast<long long>(rest / 1000 % 60),
                  static_cast<long long>(rest % 1000));
    return text;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += modbus::FormatHex(b);
    }
    return text;
}

// Rounds to whole tenths and holds the result in 0 to max, so 12.34 becomes 123 and a negative
// value 0.
std::uint16_t Tenths(double value, std::uint16_t max) {
    return static_cast<std::uint16_t>(
        std::clamp(std::lround(value * 10), 0L, static_cast<long>(max)));
}

bool InOutage(const DataSetPlan& plan, std::size_t unit, std::int64_t timeMs) {
    const double hour = static_cast<double>(timeMs - plan.startMs) / kHourMs;
    for (const Outage& o : plan.outages) {
        // Outages count units from 1, the caller from 0. The end is exclusive: 6 hours from hour
        // 24 cover 24 up to, but not including, 30.
        if (o.unit == unit + 1 && hour >= o.fromHour && hour < o.fromHour + o.hours) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A unit without a response in the plan is placed evenly by its index: three units get gains 0.9,
// 1.0 and 1.1 with offsets -1, 0 and 1. A lone unit sits in the middle, with gain 1.0 and offset
// 0.
UnitResponse ResponseOf(const DataSetPlan& plan, std::size_t unit) {
    if (unit < plan.responses.size()) {
        return plan.responses[unit];
    }
    // Spread around a true reading: gains 0.9 to 1.1, offsets -1 to 1, noise 1.5.
    const double place =
        plan.units > 1 ? static_cast<double>(unit) / static_cast<double>(plan.units - 1) : 0.5;
    return {0.9 + 0.2 * place, -1 + 2 * place, 1.5};
}

// The plan needs at least one unit and a positive period: the first unit's frame is used below,
// and the period advances the loop.
bool WriteDataSet(const DataSetPlan& plan, const std::string& folder, std::string& error) {
    const std::string recordPath = folder + "/record.csv";
    const std::string referencePath = folder + "/reference.csv";
    std::FILE* record = std::fopen(recordPath.c_str(), "w");
    // The second file is opened only after the first succeeds, so errno belongs to the path named
    // in the error.
    std::FILE* reference = record ? std::fopen(referencePath.c_str(), "w") : nullptr;
    if (!record || !reference) {
        error = (record ? referencePath : recordPath) + ": " + std::strerror(errno);
        if (record) {
            std::fclose(record);
        }
        return false;
    }
    // The buffer must outlive the stream and be set before the first output; being static, it also
    // stays off the stack.
    static char buffer[1 << 20];
    std::setvbuf(record, buffer, _IOFBF, sizeof buffer);
    std::fputs(
        "\xEF\xBB\xBFtime,port,baud,address,function,request,reply,verdict,latency_ms,pm25,pm10,"
        "temperature,humidity,detail\n",
        record);
    std::fputs("time,pm25,pm10\n", reference);

    const auto totalMs = static_cast<std::int64_t>(std::llround(plan.days * 24 * kHourMs));
    // Rounded up, so a plan ending within an hour still has levels for all of it.
    const auto hours = static_cast<std::size_t>((totalMs + kHourMs - 1) / kHourMs);
    const Air air(plan.seed, plan.startMs, hours);

    std::vector<Sensor> sensors;
    std::vector<std::string> requests;
    std::vector<modbus::MeasurementFrame> frames;
    for (std::size_t u = 0; u < plan.units; ++u) {
        const auto address = static_cast<std::uint8_t>(u + 1);
        const UnitResponse r = ResponseOf(plan, u);
        SensorConfig config;
        config.address = address;
        // A different seed for each unit keeps their noise from running in step: plan seed 1 gives
        // 1, 7920, 15839.
        config.seed = plan.seed + static_cast<std::uint32_t>(u) * 7919;
        config.gain = r.gain;
        config.offset = r.offset;
        config.noise = r.noise;
        sensors.emplace_back(config);
        frames.push_back(
            modbus::BuildMeasurementFrame(address, modbus::kReadHoldingRegisters, 0, 4));
        requests.push_back(Hex(frames.back()));
    }
    // Judging an empty reply once gives the detail text that every outage row repeats.
    const std::string noReplyDetail =
        modbus::JudgeExchange(frames[0], modbus::ReplyKind::Measurement, {}).detail;

    double hourSum25 = 0;
    double hourSum10 = 0;
    std::size_t hourCount = 0;
    std::int64_t hourStart = plan.startMs;
    // Writes the mean of the true air, untouched by sensor noise or outages. An hour without
    // samples gets no row, and substr cuts the milliseconds and the Z.
    auto flushHour = [&] {
        if (hourCount > 0) {
            std::fprintf(reference, "%s,%.2f,%.2f\n", TimeText(hourStart).substr(0, 19).c_str(),
                         hourSum25 / static_cast<double>(hourCount),
                         hourSum10 / static_cast<double>(hourCount));
        }
        hourSum25 = hourSum10 = 0;
        hourCount = 0;
    };
    for (std::int64_t t = plan.startMs; t < plan.startMs + totalMs; t += plan.periodMs) {
        if (t >= hourStart + kHourMs) {
            flushHour();
            // Moves on by whole hours, so the start stays aligned even when the period exceeds an
            // hour: 2.5 hours later it advances by 2.
            hourStart += (t - hourStart) / kHourMs * kHourMs;
        }
        const double pm25 = air.pm25(t);
        const double pm10 = Air::pm10Of(pm25);
        hourSum25 += pm25;
        hourSum10 += pm10;
        ++hourCount;
        const std::string time = TimeText(t);
        for (std::size_t u = 0; u < plan.units; ++u) {
            const std::string& request = requests[u];
            // The row keeps all its columns, with reply, latency and the four values empty.
            if (InOutage(plan, u, t)) {
                std::fprintf(record, "%s,%s,9600,%zu,3,%s,,no-reply,,,,,,%s\n", time.c_str(),
                             plan.port.c_str(), u + 1, request.c_str(), noReplyDetail.c_str());
                continue;
            }
            // The sensor model reads the air through the unit's gain, offset and noise.
            sensors[u].setMeasurements({Tenths(pm25, 9999), Tenths(pm10, 19999),
                                        static_cast<std::uint16_t>(215 + (t / kHourMs) % 24), 450});
            const auto reply = sensors[u].answer(std::span(frames[u]).first(8));
            const modbus::Judgement judged =
                modbus::JudgeExchange(frames[u], modbus::ReplyKind::Measurement, *reply);
            const auto& values = judged.registers;
            // The latency is a constant 30 ms; nothing is timed here.
            std::fprintf(record, "%s,%s,9600,%zu,3,%s,%s,%s,%.3f,%s,%s,%s,%s,%s\n", time.c_str(),
                         plan.port.c_str(), u + 1, request.c_str(), Hex(*reply).c_str(),
                         std::string(modbus::VerdictKey(judged.verdict)).c_str(), 30.0,
                         modbus::FormatTenths(values[0], ".").c_str(),
                         modbus::FormatTenths(values[1], ".").c_str(),
                         modbus::FormatTenths(values[2], ".").c_str(),
                         modbus::FormatTenths(values[3], ".").c_str(), judged.detail.c_str());
        }
    }
    // The loop writes an hour only when a later one begins, so the last is written here.
    flushHour();
    // Stream errors must be read before fclose ends the streams. fclose writes out what is still
    // buffered, so its result counts as well.
    const bool written = std::ferror(record) == 0 && std::ferror(reference) == 0;
    const bool closed = std::fclose(record) == 0 && std::fclose(reference) == 0;
    if (!written || !closed) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace pmsim
