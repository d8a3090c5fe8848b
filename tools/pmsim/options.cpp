/*
 * Turns the command line of one simulated line into an Options value, or into an error text and no
 * value. A single pass over the arguments reads each option with a small strict parser that checks
 * the whole text and its range. What depends on several options, such as conflicts, the final list
 * of sensors and the faults aimed at single addresses, is settled after the pass, so the order of
 * the options does not matter there.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace pmsim {

// The ranges and defaults in this text are written by hand; a limit changed in the parsers below
// has to be changed here as well.
const char kUsage[] = R"(Usage: pmsim [options]

A simulated particulate-matter sensor: a MODBUS RTU slave on a pseudo-terminal (or a serial
device), for trying pmtest without hardware. It prints the device to open on its first line
and answers until Ctrl-C or SIGTERM.

Options:

The sensor:
  --address N            its device address, 1-250 (default 1)
  --values A,B,C,D       fixed PM2.5 and PM10 in ug/m3, temperature in C and humidity in %RH
                         (default: values that wander like a room's air)
  --seed N               seed of the wandering values and of the faults (default 1)
  --echo-address-change  answer an address change with the plain MODBUS echo; by default
                         the sensor acknowledges it with six bytes (address, 06, 01, the new
                         address, CRC), which carry the new address at index 3
  --ignore-address-write
                         acknowledge an address change as usual but keep the old address,
                         so that a read at the new address finds no one
  --sensor N[=A,B,C,D]   a sensor at address N (1-250), with fixed values as for --values;
                         repeat it for several sensors on the line (instead of --address).
                         Without =values a sensor shows --values, or wandering values seeded
                         by --seed plus its place in the list. Each answers only for its own
                         address. A request that several answer (a read at 250, or two
                         sensors at one address) gets their replies at once, as on a real
                         bus: the bitwise AND of the replies, never with a good CRC

It answers: read holding registers (03) of registers 0-3 (PM2.5, PM10, temperature,
humidity, in tenths) and 0x0B00 (its address); a read sent to address 250 with its own
address in the address field and in each register; a write single register (06) to 0x0B00,
which changes its address. Other functions and registers get MODBUS exception replies;
requests with a bad CRC or for another address get none. Requests are found in the stream by
their length and CRC, in any split, with anything between them.

The line:
  --link PATH            also make PATH a symbolic link to the pseudo-terminal
  --device PATH          serve a real serial device instead of a pseudo-terminal
  --baud N               pace bytes as at N baud, 8N1 (default 9600)
  --instant              answer at once, without the line's timing
  --strict-baud          hear the far end only when it set the pseudo-terminal to --baud
                         (1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200); bytes
                         sent at another rate go unanswered, as on a real line. Refused
                         with --device, whose rate is the one pmsim sets

Faults:
  --drop SHARE           never send this share of replies, 0-1 (default 0)
  --delay MS             wait MS more before each reply (default 0)
  --corrupt SHARE        change one byte in this share of replies, 0-1 (default 0)
  --split N              send each reply in N pieces (default 1)
  --gap MS               with MS of silence between the pieces (default 0)
  --noise N              send N random bytes after each reply (default 0)
  --exception CODE       answer each request with this MODBUS exception code, 1-255
  --hang-up-after N      close the line after N replies, as a pulled-out adapter does
  --replug-after MS      after a hang-up, open a new pseudo-terminal at the same --link
  --mute N               the sensor at address N hears requests but never answers
  --refuse N=CODE        the sensor at address N answers each request with exception CODE

Several lines (a rig without hardware):
  --line                 starts the options of another line; what comes before the first
                         --line holds for every line. Each line prints its device (or its
                         --link) on a line of its own, in order, and hangs up and comes back
                         by its own --hang-up-after and --replug-after. A line without a
                         --seed of its own adds 1000 times its place (from 0) to the seed
  --write-rig FILE       write a rig file naming every line's sensors, labelled L1-A1,
                         L1-A2, ... (line, address), for pmcli --rig and the rig window

How it reads the air (the sensor on a line, or every --sensor):
  --response G:O:N       PM2.5 and PM10 as gain G x the values + offset O + noise of
                         standard deviation N ug/m3 (default 1:0:0)

A co-location data set, written without a line:
  --colocation FOLDER    write FOLDER/record.csv (the record's format, every unit on one
                         port, addresses 1 to N) and FOLDER/reference.csv (the air, hourly:
                         time,pm25,pm10), then exit
  --units N              units side by side, 1-247 (default 3)
  --days D               days from 2027-01-01T00:00Z, up to 366 (default 7)
  --period MS            polling period, 10-3600000 ms (default 60000)
  --unit G:O:N           the next unit's gain, offset and noise, as --response; repeat it
                         for each unit in turn (default: gains 0.9 to 1.1, offsets -1 to 1,
                         noise 1.5)
  --outage U:H:LEN       unit U answers nothing from hour H for LEN hours (repeatable)
  --seed N               also seeds the air and the units' noise

  --help                 this text
  --version              the version
)";

namespace {

// Accepts a decimal whole number from low to high that fills the entire text: "12x", " 12", "+12"
// and the empty text all fail. out is left alone on failure.
template <typename T>
bool ParseWhole(const std::string& text, T low, T high, T& out) {
    // Parsed wide and narrowed only after the range check, so 300 for an 8-bit address is refused
    // instead of wrapping to 44. Both limits must themselves fit a long long.
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() ||
        value < static_cast<long long>(low) || value > static_cast<long long>(high)) {
        return false;
    }
    out = static_cast<T>(value);
    return true;
}

// Reads a number from 0 to 1, both included. The stream must have reached its end, so "0.5x" and
// "0.5 " fail. out may be overwritten even then, which does no harm because ParseOptions gives up
// on the first failure.
bool ParseShare(const std::string& text, double& out) {
    std::istringstream in(text);
    in >> out;
    return in && in.eof() && out >= 0 && out <= 1;
}

// Tells whether SpeedFor in line_server.cpp has a constant of its own for this rate. Only
// --strict-baud needs that, since it compares terminal rates.
bool IsTerminalRate(int baud) {
    for (int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}) {
        if (baud == rate)
            return true;
    }
    return false;
}

// Reads exactly as many comma-separated numbers as Measurements holds and stores them in tenths:
// 12.3 becomes 123.
bool ParseValues(const std::string& text, Measurements& out) {
    std::istringstream in(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double value = 0;
        // The upper limit becomes 65534 in tenths and so fits 16 bits. Negative numbers are
        // refused, for the temperature as well, because the stored type is unsigned.
        if (!(in >> value) || value < 0 || value > 6553.4)
            return false;
        // Rounded, not cut off: a decimal such as 12.3 has no exact binary form, and its tenfold
        // could land just below the whole number.
        out[i] = static_cast<std::uint16_t>(std::lround(value * 10));
        // The comma is required between numbers but not after the last one, where the check below
        // demands the end of the text.
        if (i + 1 < out.size() && in.get() != ',')
            return false;
    }
    return in.peek() == std::char_traits<char>::eof();
}

// N or N=A,B,C,D
bool ParseSensor(const std::string& text, SensorConfig& out) {
    // Without an equals sign this is npos, and substr(0, npos) is then the whole text.
    const std::size_t equals = text.find('=');
    if (!ParseWhole<std::uint8_t>(text.substr(0, equals), 1, 250, out.address))
        return false;
    // fixed stays unset, which later tells ParseOptions to keep the values given by --values, if
    // any.
    if (equals == std::string::npos)
        return true;
    Measurements m{};
    // "5=" fails here, as the empty list lacks its first number.
    if (!ParseValues(text.substr(equals + 1), m))
        return false;
    out.fixed = m;
    return true;
}

// Like ParseShare with limits of the caller's choice; both limits are included.
bool ParseFinite(const std::string& text, double low, double high, double& out) {
    std::istringstream in(text);
    in >> out;
    return in && in.eof() && std::isfinite(out) && out >= low && out <= high;
}

// G:O:N, each a finite number: gain 0-100, offset -1000 to 1000, noise 0-1000.
bool ParseResponse(const std::string& text, UnitResponse& out) {
    const std::size_t first = text.find(':');
    // A missing first colon carries npos over to second, so the one test below catches either
    // colon missing.
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    // "1.1:-0.5:2" has its colons at 3 and 8 and gives 1.1, -0.5 and 2. A surplus colon stays in
    // the last piece, which then fails to parse as a number.
    return ParseFinite(text.substr(0, first), 0, 100, out.gain) &&
           ParseFinite(text.substr(first + 1, second - first - 1), -1000, 1000, out.offset) &&
           ParseFinite(text.substr(second + 1), 0, 1000, out.noise);
}

// U:H:LEN
bool ParseOutage(const std::string& text, Outage& out) {
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    // Units count from 1 and hours may be fractions: "2:12:6" silences unit 2 from hour 12 for 6
    // hours. Whether that unit exists is checked in ParseOptions, once --units is known.
    return ParseWhole<std::size_t>(text.substr(0, first), 1, 247, out.unit) &&
           ParseFinite(text.substr(first + 1, second - first - 1), 0, 366 * 24, out.fromHour) &&
           ParseFinite(text.substr(second + 1), 0, 366 * 24, out.hours);
}

}  // namespace

// error must be empty on entry, because a text already in it would be kept in place of the "bad
// value" message. A repeated option with a single value overrides the earlier one, while --sensor,
// --mute, --refuse, --unit and --outage collect. --help does not end the pass, so a mistake
// elsewhere on the line is still reported.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // Holds only what --sensor itself says; the shared settings are merged in after the pass,
    // since they may come later on the command line.
    std::vector<SensorConfig> named;  // by --sensor, in order
    struct Faulty {
        std::uint8_t address;
        bool refuse;
        std::uint8_t code;
        // The option as typed, for the error message if its address matches no sensor.
        std::string option;
    };
    // Kept until the list of sensors is final, so --mute may come before the --sensor it names.
    std::vector<Faulty> faulty;  // by --mute and --refuse
    bool addressGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Takes the next argument whatever it looks like, even one that starts with dashes, and
        // moves i past it. name still refers to the option itself, so messages built later name
        // the right one.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else if (name == "--echo-address-change") {
            o.sensor.echoAddressChange = true;
        } else if (name == "--ignore-address-write") {
            o.sensor.ignoreAddressWrite = true;
        } else if (name == "--instant") {
            o.line.instant = true;
        } else if (name == "--strict-baud") {
            o.line.strictBaud = true;
        } else if (name == "--address") {
            ok = value(v) && ParseWhole<std::uint8_t>(v, 1, 250, o.sensor.address);
            addressGiven = true;
        } else if (name == "--sensor") {
            SensorConfig s;
            ok = value(v) && ParseSensor(v, s);
            // Added even if parsing failed; the check at the end of the loop body then discards
            // the whole result.
            named.push_back(s);
        } else if (name == "--values") {
            Measurements m{};
            ok = value(v) && ParseValues(v, m);
            if (ok)
                o.sensor.fixed = m;
        } else if (name == "--seed") {
            ok = value(v) && ParseWhole<std::uint32_t>(v, 0, UINT32_MAX, o.sensor.seed);
            // One seed serves both the sensor's wandering values and the line's random faults.
            o.line.seed = o.sensor.seed;
        } else if (name == "--link") {
            ok = value(o.link);
        } else if (name == "--device") {
            ok = value(o.device);
        } else if (name == "--baud") {
            // Pacing needs no terminal constant, so odd rates pass here; --strict-baud narrows the
            // choice after the pass.
            ok = value(v) && ParseWhole<int>(v, 300, 4'000'000, o.line.baud);
        } else if (name == "--drop") {
            ok = value(v) && ParseShare(v, o.line.faults.dropShare);
        } else if (name == "--corrupt") {
            ok = value(v) && ParseShare(v, o.line.faults.corruptShare);
        } else if (name == "--delay" || name == "--gap" || name == "--replug-after") {
            // The three options share one range, up to ten minutes, and the name then picks the
            // field.
            int ms = 0;
            ok = value(v) && ParseWhole<int>(v, 0, 600'000, ms);
            if (name == "--delay")
                o.line.faults.delay = std::chrono::milliseconds(ms);
            if (name == "--gap")
                o.line.faults.splitGap = std::chrono::milliseconds(ms);
            if (name == "--replug-after")
                o.replugAfter = std::chrono::milliseconds(ms);
        } else if (name == "--split") {
            ok = value(v) && ParseWhole<int>(v, 1, 256, o.line.faults.splitPieces);
        } else if (name == "--noise") {
            // The limit is 16,777,216 bytes after each reply.
            ok = value(v) && ParseWhole<std::size_t>(v, 0, 16 << 20, o.line.faults.noiseBytes);
        } else if (name == "--exception") {
            std::uint8_t code = 0;
            ok = value(v) && ParseWhole<std::uint8_t>(v, 1, 255, code);
            if (ok)
                o.line.faults.exception = code;
        } else if (name == "--mute" || name == "--refuse") {
            const bool refuse = name == "--refuse";
            ok = value(v);
            // --mute takes the whole text as its address, so "3=2" fails there. --refuse needs the
            // equals sign: "3=2" means address 3 and exception code 2.
            const std::size_t equals = refuse ? v.find('=') : std::string::npos;
            std::uint8_t address = 0;
            std::uint8_t code = 0;
            // The test for npos has to come before the second substr; npos + 1 wraps to 0 and
            // would read the address again as the code.
            ok = ok && ParseWhole<std::uint8_t>(v.substr(0, equals), 1, 250, address) &&
                 (!refuse || (equals != std::string::npos &&
                              ParseWhole<std::uint8_t>(v.substr(equals + 1), 1, 255, code)));
            if (ok)
                faulty.push_back({address, refuse, code, name + " " + v});
        } else if (name == "--hang-up-after") {
            std::uint64_t n = 0;
            // The limit is the largest long long; a higher one would turn negative inside
            // ParseWhole and refuse every number.
            ok = value(v) && ParseWhole<std::uint64_t>(v, 1, UINT64_MAX / 2, n);
            if (ok)
                o.line.faults.hangUpAfter = n;
        } else if (name == "--response") {
            UnitResponse r;
            ok = value(v) && ParseResponse(v, r);
            // Stored in the shared sensor, from which every --sensor entry is copied later.
            o.sensor.gain = r.gain;
            o.sensor.offset = r.offset;
            o.sensor.noise = r.noise;
        } else if (name == "--colocation") {
            ok = value(o.colocationFolder) && !o.colocationFolder.empty();
        } else if (name == "--units") {
            ok = value(v) && ParseWhole<std::size_t>(v, 1, 247, o.plan.units);
        } else if (name == "--days") {
            ok = value(v) && ParseFinite(v, 0.001, 366, o.plan.days);
        } else if (name == "--period") {
            ok = value(v) && ParseWhole<std::int64_t>(v, 10, 3'600'000, o.plan.periodMs);
        } else if (name == "--unit") {
            UnitResponse r;
            ok = value(v) && ParseResponse(v, r);
            // Position gives the meaning: the second --unit describes unit 2.
            o.plan.responses.push_back(r);
        } else if (name == "--outage") {
            Outage outage;
            ok = value(v) && ParseOutage(v, outage);
            o.plan.outages.push_back(outage);
        } else {
            error = "unknown option " + name + " (see --help)";
            return std::nullopt;
        }
        if (!ok) {
            // A missing value has already set its own, more exact message.
            if (error.empty())
                error = "bad value '" + v + "' for " + name + " (see --help)";
            return std::nullopt;
        }
    }
    // Copied after the pass, so --seed counts wherever it stands.
    o.plan.seed = o.sensor.seed;
    // Too many responses are refused, while fewer than --units is accepted.
    if (o.plan.responses.size() > o.plan.units) {
        error = "more --unit than --units";
        return std::nullopt;
    }
    // Checked only now because --units may follow --outage. With 3 units, an outage of unit 4 is
    // refused and unit 3 is the last allowed.
    for (const Outage& outage : o.plan.outages) {
        if (outage.unit > o.plan.units) {
            error = "--outage names unit " + std::to_string(outage.unit) + " of " +
                    std::to_string(o.plan.units);
            return std::nullopt;
        }
    }
    // With --sensor in use, an --address would be silently overwritten in the copies below, so the
    // pair is refused.
    if (!named.empty() && addressGiven) {
        error = "--address goes with no --sensor: give each sensor's address with --sensor";
        return std::nullopt;
    }
    if (o.line.strictBaud && !o.device.empty()) {
        error =
            "--strict-baud needs a pseudo-terminal: on --device the rate is the one pmsim "
            "sets";
        return std::nullopt;
    }
    if (o.line.strictBaud && !IsTerminalRate(o.line.baud)) {
        error = "--strict-baud needs a --baud a terminal can be set to (see --help)";
        return std::nullopt;
    }
    if (named.empty()) {
        o.sensors = {o.sensor};
    } else {
        for (std::size_t i = 0; i < named.size(); ++i) {
            // Starts from the shared settings, such as the response and the address-change
            // behaviour, and overrides only what belongs to this sensor.
            SensorConfig s = o.sensor;
            s.address = named[i].address;
            if (named[i].fixed)
                s.fixed = named[i].fixed;
            // Different seeds keep the sensors from wandering in step: --seed 5 with three sensors
            // gives 5, 6 and 7. The unsigned sum wraps to 0 past its maximum.
            s.seed = o.sensor.seed + static_cast<std::uint32_t>(i);
            o.sensors.push_back(s);
        }
        // Must follow the loop, which uses o.sensor as the template for each copy. Afterwards it
        // equals the first sensor, as it also does when no --sensor is given.
        o.sensor = o.sensors.front();
    }
    // There is no break at a match: two sensors may share an address, and the fault then applies
    // to both. Naming one address in both --mute and --refuse sets both marks.
    for (const Faulty& f : faulty) {
        bool found = false;
        for (SensorConfig& s : o.sensors) {
            if (s.address != f.address)
                continue;
            found = true;
            if (f.refuse)
                s.exception = f.code;
            else
                s.silent = true;
        }
        // An address that matches nothing is taken for a typing mistake, since the fault would
        // otherwise be lost without a word.
        if (!found) {
            error = f.option + ": no sensor at that address on this line";
            return std::nullopt;
        }
    }
    // A link and a replug both belong to pseudo-terminals: the link names one, and the replug
    // opens a new one.
    if (!o.device.empty() && (!o.link.empty() || o.replugAfter)) {
        error = "--device goes with neither --link nor --replug-after";
        return std::nullopt;
    }
    // A new pseudo-terminal may get another path, so without a fixed link the far end could not
    // find it again.
    if (o.replugAfter && o.link.empty()) {
        error = "--replug-after needs --link, the name the new device appears at";
        return std::nullopt;
    }
    return o;
}

}  // namespace pmsim
