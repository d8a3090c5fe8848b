// The simulated sensor: its answers byte for byte, the request framing, and the line with
// each fault, through a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "line_server.h"
#include "modbus/request_frames.h"
#include "reply_plan.h"
#include "request_framer.h"
#include "sensor.h"
#include "sensor_bus.h"

using namespace pmsim;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Asks address 1 for four registers starting at register 0. The last two bytes are the CRC,
// written out by hand so that the tests compare against bytes that AppendCrc() did not produce.
const Bytes kRead = {0x01, 0x03, 0x00, 0x00, 0x00, 0x04, 0x44, 0x09};
// Byte count 8, then four values with the high byte first: 0x007B is 123, 0x00C8 is 200, 0x010E is
// 270 and 0x0258 is 600, the numbers that Worked() fixes. Change one and the other has to change
// with it.
const Bytes kWorkedReply = {0x01, 0x03, 0x08, 0x00, 0x7B, 0x00, 0xC8,
                            0x01, 0x0E, 0x02, 0x58, 0xDF, 0xA5};

// The frame is taken by value, so the CRC is appended to a copy. Callers can pass a braced list or
// a constant and keep their own bytes unchanged.
Bytes WithCrc(Bytes frame) {
    AppendCrc(frame);
    return frame;
}

// With the measurements fixed, a reply depends on nothing but the request and the configuration,
// which is what lets tests compare whole frames. The address can vary for tests with several
// sensors.
SensorConfig Worked(std::uint8_t address = 1) {
    SensorConfig c;
    c.address = address;
    c.fixed = Measurements{123, 200, 270, 600};
    return c;
}

// The window's side of the line.
class Window {
  public:
    // With a rate, the line is set to it as a serial library would; without, it keeps
    // the rate it has.
    explicit Window(const std::string& device, std::optional<speed_t> rate = {}) {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling
        // terminal. With O_NONBLOCK a read never waits, so waiting is left to poll() in receive().
        fd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        // The current settings are read first so that a window without a rate writes back the
        // speed it found. Raw mode is needed because frames are binary: 0x03, the read function,
        // would otherwise be taken as the interrupt character, and input would be echoed back to
        // the server.
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        if (rate) {
            cfsetispeed(&t, *rate);
            cfsetospeed(&t, *rate);
        }
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~Window() { close(fd_); }
    // The whole buffer must go out in one write; a short or failed write is reported as a test
    // failure and not retried.
    void send(const Bytes& b) { EXPECT_EQ(write(fd_, b.data(), b.size()), ssize_t(b.size())); }
    // Everything that arrives until `quiet` passes without a byte.
    Bytes receive(std::chrono::milliseconds quiet = 150ms) {
        Bytes got;
        pollfd p{fd_, POLLIN, 0};
        // The timeout starts afresh after each read, so `quiet` limits the gap between bytes and
        // not the whole wait. It has to be longer than any pause inside a reply, or the reply
        // comes back cut short.
        while (poll(&p, 1, static_cast<int>(quiet.count())) > 0) {
            std::uint8_t buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            // When the other side closes, poll() wakes even though only POLLIN was asked for, and
            // read() then gives zero or an error. Both count as a hang-up, and the bytes gathered
            // before it are still returned.
            if (n <= 0) {
                hungUp = true;
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
            // One time per read, not per byte: pieces that arrive close together can share an
            // entry. The list is not cleared between calls, so indexes count from the window's
            // first receive().
            arrivals.push_back(std::chrono::steady_clock::now());
        }
        return got;
    }
    bool hungUp = false;
    std::vector<std::chrono::steady_clock::time_point> arrivals;

  private:
    int fd_ = -1;
};

// A running server with a window already open on its device. The server is opened and started
// before the window, because devicePath() is needed to open the other end.
struct Line {
    explicit Line(SensorConfig sensor = Worked(), LineConfig line = Instant())
        : server(sensor, line) {
        // The ASSERT macros return from the function and can't be used in a constructor, so a
        // failed open is recorded with its error and construction goes on.
        EXPECT_TRUE(server.openPseudoTerminal()) << server.error();
        server.start();
        window = std::make_unique<Window>(server.devicePath());
    }
    static LineConfig Instant() {
        LineConfig l;
        l.instant = true;
        return l;
    }
    // Declared before the window, so it is destroyed after it: the window closes its end while the
    // server still exists.
    LineServer server;
    std::unique_ptr<Window> window;
};

}  // namespace

TEST(Sensor, AnswersTheWindowsRequestsByteForByte) {
    Sensor sensor(Worked());
    EXPECT_EQ(sensor.answer(kRead), kWorkedReply);
    // A single register from the middle: register 2 holds 270, which is 0x010E. The next request
    // reads register 0x0B00, where the sensor keeps its own address.
    EXPECT_EQ(sensor.answer(WithCrc({0x01, 0x03, 0x00, 0x02, 0x00, 0x01})),
              WithCrc({0x01, 0x03, 0x02, 0x01, 0x0E}));
    EXPECT_EQ(sensor.answer(WithCrc({0x01, 0x03, 0x0B, 0x00, 0x00, 0x01})),
              WithCrc({0x01, 0x03, 0x02, 0x00, 0x01}));

    Sensor five(Worked(5));
    const auto read = modbus::BuildAddressReadFrame();
    // The request goes to the shared address 250, yet the reply starts with the sensor's own
    // address, 5, and carries it again as the register value 0x0005.
    EXPECT_EQ(five.answer(read), (Bytes{0x05, 0x03, 0x02, 0x00, 0x05, 0x89, 0x87}));
}

Bytes ReadAt(std::uint8_t address) {
    return WithCrc({address, 0x03, 0x00, 0x00, 0x00, 0x04});
}

TEST(Sensor, AddressChange) {
    const auto change = modbus::BuildAddressChangeFrame(1, 7);
    struct Row {
        const char* name;
        bool echo;
        bool ignore;
        Bytes reply;
        std::uint8_t addressAfter;
    };
    const Row rows[] = {
        {"acknowledged with the new address at index three", false, false,
         WithCrc({0x01, 0x06, 0x01, 0x07}), 7},
        {"echoed", true, false, Bytes(change.begin(), change.end()), 7},
        // Acknowledged all the same, but the read-back at 7 finds no one.
        {"ignored", false, true, WithCrc({0x01, 0x06, 0x01, 0x07}), 1},
    };
    // A new sensor for each row, since an accepted change stays in the sensor and would make the
    // next row's request, sent to address 1, go unanswered.
    for (const Row& row : rows) {
        SensorConfig config = Worked();
        config.echoAddressChange = row.echo;
        config.ignoreAddressWrite = row.ignore;
        Sensor sensor(config);
        EXPECT_EQ(sensor.answer(change), row.reply) << row.name;
        EXPECT_EQ(sensor.address(), row.addressAfter) << row.name;
        // The two reads check the change from outside: exactly one of addresses 7 and 1 may
        // answer. The acknowledgement alone can't show this, as the ignoring sensor sends the same
        // one and stays at 1.
        EXPECT_EQ(sensor.answer(ReadAt(7)).has_value(), row.addressAfter == 7) << row.name;
        EXPECT_EQ(sensor.answer(ReadAt(1)).has_value(), row.addressAfter == 1) << row.name;
        EXPECT_EQ(sensor.answer(modbus::BuildAddressReadFrame())->at(0), row.addressAfter)
            << row.name;
    }
}

TEST(Sensor, ExceptionsAndSilence) {
    struct Case {
        const char* what;
        Bytes request;
        std::optional<Bytes> reply;
    };
    // An exception reply is the function with its top bit set, then a code: function 0x04 comes
    // back as 0x84 with code 1. The read of two registers from 3 is refused whole, though register
    // 3 exists, because register 4 does not. 0xFB is 251, one past the highest address accepted.
    // The last three cases expect silence, not an exception.
    const Case cases[] = {
        {"unsupported function", WithCrc({0x01, 0x04, 0x00, 0x00, 0x00, 0x01}),
         WithCrc({0x01, 0x84, 0x01})},
        {"register it lacks", WithCrc({0x01, 0x03, 0x00, 0x03, 0x00, 0x02}),
         WithCrc({0x01, 0x83, 0x02})},
        {"count 0", WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x00}), WithCrc({0x01, 0x83, 0x03})},
        {"write a measurement", WithCrc({0x01, 0x06, 0x00, 0x00, 0x00, 0x01}),
         WithCrc({0x01, 0x86, 0x02})},
        {"address 0", WithCrc({0x01, 0x06, 0x0B, 0x00, 0x00, 0x00}), WithCrc({0x01, 0x86, 0x03})},
        {"address 251", WithCrc({0x01, 0x06, 0x0B, 0x00, 0x00, 0xFB}), WithCrc({0x01, 0x86, 0x03})},
        {"another device", WithCrc({0x02, 0x03, 0x00, 0x00, 0x00, 0x04}), std::nullopt},
        {"broadcast", WithCrc({0x00, 0x06, 0x0B, 0x00, 0x00, 0x05}), std::nullopt},
        {"write to the read-address address", WithCrc({0xFA, 0x06, 0x0B, 0x00, 0x00, 0x05}),
         std::nullopt},
    };
    for (const Case& c : cases) {
        Sensor sensor(Worked());
        EXPECT_EQ(sensor.answer(c.request), c.reply) << c.what;
        // Checked for the silent cases too: a broadcast or a write to 250 must not change the
        // address unnoticed.
        EXPECT_EQ(sensor.address(), 1) << c.what;
    }
}

TEST(Sensor, ValuesWanderWithinTheirBandsUnlessFixed) {
    Sensor sensor{SensorConfig{}};
    // This has to be a copy. A reference could follow the sensor's current values, and the
    // comparison with them below would then never show a move.
    const Measurements first = sensor.measurements();
    bool moved = false;
    for (int i = 0; i < 500; ++i) {
        sensor.answer(kRead);
        const Measurements& m = sensor.measurements();
        EXPECT_LE(m[0], 9999);
        EXPECT_LE(m[1], 19999);
        EXPECT_GE(m[3], 0);
        EXPECT_LE(m[3], 1000);
        // Once set, it stays set, so values that wander back to where they began still count as
        // having moved.
        moved = moved || m != first;
    }
    EXPECT_TRUE(moved);
    Sensor fixed(Worked());
    for (int i = 0; i < 10; ++i)
        fixed.answer(kRead);
    EXPECT_EQ(fixed.measurements(), (Measurements{123, 200, 270, 600}));
}

TEST(Sensor, ReadsTheParticlesThroughItsGainOffsetAndNoise) {
    // Worked values PM2.5 12.3, PM10 20: times 2 plus 1 gives 25.6 and 41; the temperature
    // and humidity stay.
    SensorConfig config = Worked();
    config.gain = 2;
    config.offset = 1;
    Sensor sensor(config);
    // Registers hold tenths, and the offset is in whole units: 12.3 * 2 + 1 = 25.6 is sent as 256,
    // or 0x0100, and 20 * 2 + 1 = 41 as 410, or 0x019A. An offset applied to the raw tenths would
    // give 247 instead.
    EXPECT_EQ(sensor.answer(kRead),
              WithCrc({0x01, 0x03, 0x08, 0x01, 0x00, 0x01, 0x9A, 0x01, 0x0E, 0x02, 0x58}));
    config.noise = 3;
    Sensor noisy(config);
    double sum = 0;
    double squares = 0;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        const Bytes reply = *noisy.answer(kRead);
        // Bytes 0 to 2 are address, function and byte count, so the first register is in bytes 3
        // and 4, high byte first. Dividing by ten turns the tenths back into the value.
        const double pm25 = ((reply[3] << 8) | reply[4]) / 10.0;
        sum += pm25;
        squares += pm25 * pm25;
    }
    const double mean = sum / n;
    // The mean of 2000 readings with a spread of 3 has a standard error of 3 / sqrt(2000), about
    // 0.07, so a tolerance of 0.3 leaves more than four of them on either side.
    EXPECT_NEAR(mean, 25.6, 0.3);
    // The standard deviation from the running sums: the mean of the squares minus the square of
    // the mean, then the root. No reading needs to be stored.
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 3.0, 0.3);
}

// Recomputes the CRC over everything but the last two bytes and compares the whole frame. The size
// test comes first because end() - 2 is not valid on a shorter vector.
bool GoodCrc(const Bytes& frame) {
    return frame.size() >= 4 && WithCrc({frame.begin(), frame.end() - 2}) == frame;
}

TEST(SensorBus, EachSensorAnswersForItsOwnAddressAndTwoAnswersCollide) {
    const auto addressRead = modbus::BuildAddressReadFrame();
    const Bytes read250(addressRead.begin(), addressRead.end());
    struct Row {
        const char* name;
        Bytes request;
        std::vector<std::uint8_t> answering;  // the lone sensors whose reply the line carries
    };
    const Row rows[] = {
        {"the first's address", ReadAt(1), {1}},
        {"the second's address", ReadAt(17), {17}},
        {"no one's address", ReadAt(5), {}},
        {"the address-read address: both at once", read250, {1, 17}},
    };
    for (const Row& row : rows) {
        SensorBus bus({Worked(1), Worked(17)});
        const std::optional<Bytes> got = bus.answer(row.request);
        if (row.answering.empty()) {
            EXPECT_EQ(got, std::nullopt) << row.name;
            continue;
        }
        ASSERT_TRUE(got) << row.name;
        if (row.answering.size() == 1) {
            // The expected reply comes from a separate sensor with the same configuration, so a
            // bus with one answering sensor must pass its reply on unchanged.
            EXPECT_EQ(got, Sensor(Worked(row.answering[0])).answer(row.request)) << row.name;
            continue;
        }
        const Bytes first = *Sensor(Worked(row.answering[0])).answer(row.request);
        const Bytes second = *Sensor(Worked(row.answering[1])).answer(row.request);
        ASSERT_EQ(got->size(), first.size()) << row.name;
        // Colliding bytes are combined with AND, as when either sender can pull the line low. For
        // 1 and 17 that gives 0x01 & 0x11 = 0x01, and the register value also comes out as 1. The
        // body then equals the first sensor's reply, and just the CRC bytes can tell the two
        // apart, which is why the checks below matter.
        EXPECT_EQ(got->at(0), first[0] & second[0]) << row.name;
        EXPECT_NE(*got, first) << row.name;
        EXPECT_NE(*got, second) << row.name;
        EXPECT_FALSE(GoodCrc(*got)) << row.name;
    }

    // An address change reaches only the sensor it is sent to.
    SensorBus bus({Worked(1), Worked(17)});
    // The bus keeps its sensors in the order they were given, so index 1 is the one that moves
    // from 17 to 30 while index 0 stays at 1.
    ASSERT_TRUE(bus.answer(modbus::BuildAddressChangeFrame(17, 30)));
    EXPECT_EQ(bus.sensors()[0].address(), 1);
    EXPECT_EQ(bus.sensors()[1].address(), 30);
}

TEST(SensorBus, ACollisionNeverPassesAsAFrame) {
    const auto addressRead = modbus::BuildAddressReadFrame();
    for (int a = 1; a <= 250; ++a) {
        const Bytes ra = *Sensor(Worked(static_cast<std::uint8_t>(a))).answer(addressRead);
        // Starting at a includes two sensors with the same address. Their replies are identical,
        // so a plain AND would give back a good frame; this is the case where Collide() has to
        // alter the result. Pairs with b below a would repeat pairs already tested.
        for (int b = a; b <= 250; ++b) {
            const Bytes rb = *Sensor(Worked(static_cast<std::uint8_t>(b))).answer(addressRead);
            const Bytes line = Collide({ra, rb});
            // ASSERT stops at the first bad pair; with 250 * 251 / 2 = 31375 pairs, a broken
            // Collide() would otherwise flood the output.
            ASSERT_FALSE(GoodCrc(line)) << a << " and " << b;
            // Only the last byte may differ from the plain AND of the two.
            for (std::size_t i = 0; i + 1 < line.size(); ++i)
                ASSERT_EQ(line[i], ra[i] & rb[i]) << a << " and " << b << " at " << i;
        }
    }
}

TEST(RequestFramer, FindsFramesWhateverSurroundsThemAndHowTheyAreSplit) {
    RequestFramer framer;
    Bytes stream = {0x00, 0xFF, 0x13};  // noise
    stream.insert(stream.end(), kRead.begin(), kRead.end());
    stream.push_back(0x00);  // the window's trailing byte
    Bytes bad = kRead;
    // One flipped bit in the last byte, 0x09 to 0x08, leaves a frame of the right shape that fails
    // its check. The framer has to give it up without losing the good frame directly behind it.
    bad[7] ^= 1;  // bad CRC
    stream.insert(stream.end(), bad.begin(), bad.end());
    stream.insert(stream.end(), kRead.begin(), kRead.end());
    for (std::uint8_t b : stream)
        framer.feed(std::span(&b, 1));  // one byte at a time

    EXPECT_EQ(framer.next(), kRead);
    EXPECT_EQ(framer.next(), kRead);
    // Two frames and no third: the damaged copy must not be handed out.
    EXPECT_EQ(framer.next(), std::nullopt);
}

TEST(RequestFramer, EveryFrameOnceInOrderWhateverThePieces) {
    // A multiple write has a variable length: seven bytes up to and including the byte count, here
    // 4, then the data and two CRC bytes, 13 in all. The piece sizes 8 and 13 below match the
    // lengths of the two kinds of frame.
    const Bytes write = WithCrc({0x01, 0x10, 0x00, 0x00, 0x00, 0x02, 0x04, 0x00, 0x0A, 0x01, 0x02});
    const std::vector<Bytes> frames = {kRead, write, kRead, kRead, write};
    // This noise contains 0x10, the multiple-write function, so it can look like the start of a
    // frame and not just like rubbish to skip.
    Bytes stream = {0x10, 0x10, 0xFF};
    for (const Bytes& frame : frames) {
        stream.insert(stream.end(), frame.begin(), frame.end());
        // Compares addresses, not contents, because the same write frame is also last in the list;
        // comparing the bytes would add the noise there as well.
        if (&frame == &frames[1])
            stream.insert(stream.end(), {0x00, 0x01, 0x10});  // noise between some of them
    }
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{8}, std::size_t{13}, stream.size()}) {
        RequestFramer framer;
        std::vector<Bytes> got;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            framer.feed(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
            // Drained after each piece, since one piece can complete several frames or none. When
            // the whole stream is fed at once, all five come out of this loop in a single round.
            while (std::optional<Bytes> frame = framer.next())
                got.push_back(*frame);
        }
        EXPECT_EQ(got, frames) << "pieces of " << piece;
        EXPECT_EQ(framer.buffered(), 0u) << "pieces of " << piece;
        // Three noise bytes at the start and three after the second frame. The count must not
        // depend on how the stream was cut.
        EXPECT_EQ(framer.skippedBytes(), 6u) << "pieces of " << piece;
    }
}

TEST(RequestFramer, AnUnfinishedLongCandidateDoesNotHoldBackAGoodFrame) {
    RequestFramer framer;
    // Looks like the start of a multiple write of 200 bytes.
    Bytes stream = {0x01, 0x10, 0x00, 0x00, 0x00, 0x64, 0xC8};
    stream.insert(stream.end(), kRead.begin(), kRead.end());
    framer.feed(stream);
    // The header announces 0x64 = 100 registers in 0xC8 = 200 bytes, so the full frame would be 7
    // + 200 + 2 = 209 bytes long. After 15 bytes the framer must already return the read request
    // inside it; waiting for the rest would leave the window without an answer.
    EXPECT_EQ(framer.next(), kRead);
    Bytes flood(5000, 0x10);
    framer.feed(flood);
    EXPECT_EQ(framer.next(), std::nullopt);
    // Input that never forms a frame must be discarded as it comes in, or the buffer would grow
    // for as long as the noise lasts.
    EXPECT_LE(framer.buffered(), 300u);
}

TEST(ReplyPlan, WhenEachPieceGoesOut) {
    using ms = std::chrono::duration<double, std::milli>;
    const Bytes four = {0x01, 0x83, 0x02, 0xC0};
    struct Chunk {
        double atMs;
        std::size_t size;
    };
    struct Row {
        const char* name;
        Faults faults;
        double characterMs;  // 0: an instant line
        std::uint64_t replyOnLine;
        Bytes reply;
        std::vector<Chunk> chunks;  // the reply's own, in order
        double busyMs;
        std::size_t noise;
        // Unset when no hang-up is due. With hangUpAfter = 2 the plan for reply 1 has none, and
        // the plan for reply 2 has one 50 ms after the reply ends.
        std::optional<double> hangUpMs;
    };
    const auto with = [](auto set) {
        Faults f;
        set(f);
        return f;
    };
    // Times are when a piece has been sent, counted from the start of the plan. On a paced line of
    // 1 ms a character, seven silent characters and the first byte itself put that byte at 8 ms,
    // and four bytes end at 11 ms, which is also how long the line is busy.
    const Row rows[] = {
        {"instant: whole, at once", {}, 0, 1, kWorkedReply, {{0, 13}}, 0, 0, {}},
        {"paced: a character at a time after seven silent ones",
         {},
         1,
         1,
         four,
         {{8, 1}, {9, 1}, {10, 1}, {11, 1}},
         11,
         0,
         {}},
        {"delayed", with([](Faults& f) { f.delay = 80ms; }), 0, 1, four, {{80, 4}}, 80, 0, {}},
        {"split in three with gaps",
         with([](Faults& f) {
             // Pieces are rounded up: 13 bytes in three give 5, 5 and 3. The gap comes between
             // pieces, so there are two gaps, and the line stays busy until the last piece at 120
             // ms.
             f.splitPieces = 3;
             f.splitGap = 60ms;
         }),
         0,
         1,
         kWorkedReply,
         {{0, 5}, {60, 5}, {120, 3}},
         120,
         0,
         {}},
        {"split in more pieces than bytes",
         with([](Faults& f) { f.splitPieces = 256; }),
         0,
         1,
         four,
         {{0, 1}, {0, 1}, {0, 1}, {0, 1}},
         0,
         0,
         {}},
        {"paced and split",
         with([](Faults& f) {
             // The gap is added to the character time: the second byte ends at 9 ms, then 10 ms of
             // gap and 1 ms for the third byte make 20.
             f.splitPieces = 2;
             f.splitGap = 10ms;
         }),
         1,
         1,
         four,
         {{8, 1}, {9, 1}, {20, 1}, {21, 1}},
         21,
         0,
         {}},
        {"noise after the reply, which does not keep the line busy",
         with([](Faults& f) { f.noiseBytes = 5; }),
         1,
         1,
         four,
         {{8, 1}, {9, 1}, {10, 1}, {11, 1}},
         11,
         5,
         {}},
        {"hang-up after its reply",
         with([](Faults& f) { f.hangUpAfter = 2; }),
         0,
         2,
         four,
         {{0, 4}},
         0,
         0,
         50},
        {"no hang-up before its count",
         with([](Faults& f) { f.hangUpAfter = 2; }),
         0,
         1,
         four,
         {{0, 4}},
         0,
         0,
         {}},
    };
    for (const Row& row : rows) {
        std::mt19937 random(1);
        const auto character = std::chrono::duration_cast<Clock::duration>(ms(row.characterMs));
        const ReplyPlan plan = PlanReply(row.reply, row.faults, character, row.replyOnLine, random);
        ASSERT_FALSE(plan.dropped) << row.name;
        // Noise and a hang-up add one entry each after the reply's own pieces, so the total shows
        // that nothing else was scheduled.
        const std::size_t extra = (row.noise > 0) + row.hangUpMs.has_value();
        ASSERT_EQ(plan.chunks.size(), row.chunks.size() + extra) << row.name;
        Bytes carried;
        for (std::size_t i = 0; i < row.chunks.size(); ++i) {
            const TimedChunk& got = plan.chunks[i];
            EXPECT_NEAR(ms(got.at).count(), row.chunks[i].atMs, 1e-6) << row.name << " #" << i;
            EXPECT_EQ(got.bytes.size(), row.chunks[i].size) << row.name << " #" << i;
            EXPECT_FALSE(got.hangUpAfter) << row.name << " #" << i;
            carried.insert(carried.end(), got.bytes.begin(), got.bytes.end());
        }
        EXPECT_EQ(carried, row.reply) << row.name;
        EXPECT_NEAR(ms(plan.lineBusyFor).count(), row.busyMs, 1e-6) << row.name;
        if (row.noise > 0) {
            const TimedChunk& noise = plan.chunks[row.chunks.size()];
            EXPECT_EQ(noise.bytes.size(), row.noise) << row.name;
            EXPECT_NEAR(ms(noise.at).count(), row.busyMs, 1e-6) << row.name;
        }
        if (row.hangUpMs) {
            const TimedChunk& last = plan.chunks.back();
            // The hang-up is an entry of its own without bytes, so the reply's pieces go out
            // before the line closes.
            EXPECT_TRUE(last.hangUpAfter && last.bytes.empty()) << row.name;
            EXPECT_NEAR(ms(last.at).count(), *row.hangUpMs, 1e-6) << row.name;
        }
    }
}

TEST(ReplyPlan, DropsAndCorruptionFollowTheirShareAndTheSeed) {
    struct Row {
        const char* name;
        double dropShare;
        double corruptShare;
        int droppedLow, droppedHigh;      // of 1000 replies
        int corruptedLow, corruptedHigh;  // of those sent
    };
    const Row rows[] = {
        {"no faults", 0, 0, 0, 0, 0, 0},
        {"every reply dropped", 1, 0, 1000, 1000, 0, 0},
        {"a quarter dropped", 0.25, 0, 200, 300, 0, 0},
        {"every reply corrupted", 0, 1, 0, 0, 1000, 1000},
        {"half dropped, half of the rest corrupted", 0.5, 0.5, 440, 560, 200, 300},
    };
    for (const Row& row : rows) {
        Faults f;
        f.dropShare = row.dropShare;
        f.corruptShare = row.corruptShare;
        // The generator is made inside the lambda and shared by its 1000 plans: each run starts
        // from the same seed, while the replies within a run draw different numbers. The empty
        // character time makes the line instant, so an undropped reply is a single chunk.
        const auto schedule = [&] {
            std::mt19937 random(7);
            std::vector<ReplyPlan> plans;
            for (int i = 0; i < 1000; ++i)
                plans.push_back(PlanReply(kWorkedReply, f, {}, 1, random));
            return plans;
        };
        const std::vector<ReplyPlan> plans = schedule();
        int dropped = 0, corrupted = 0;
        for (const ReplyPlan& plan : plans) {
            if (plan.dropped) {
                EXPECT_TRUE(plan.chunks.empty()) << row.name;
                ++dropped;
                continue;
            }
            ASSERT_EQ(plan.chunks.size(), 1u) << row.name;
            const Bytes& got = plan.chunks[0].bytes;
            ASSERT_EQ(got.size(), kWorkedReply.size()) << row.name;
            int differing = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                differing += got[i] != kWorkedReply[i];
            EXPECT_LE(differing, 1) << row.name;  // one byte changed, or none
            // Since a reply differs in one byte at most, adding up the differing bytes counts the
            // corrupted replies.
            corrupted += differing;
        }
        EXPECT_GE(dropped, row.droppedLow) << row.name;
        EXPECT_LE(dropped, row.droppedHigh) << row.name;
        EXPECT_GE(corrupted, row.corruptedLow) << row.name;
        EXPECT_LE(corrupted, row.corruptedHigh) << row.name;
        // The same seed, the same schedule: a run can be repeated.
        const std::vector<ReplyPlan> again = schedule();
        for (std::size_t i = 0; i < plans.size(); ++i) {
            ASSERT_EQ(again[i].dropped, plans[i].dropped) << row.name << " #" << i;
            ASSERT_EQ(again[i].chunks, plans[i].chunks) << row.name << " #" << i;
        }
    }
}

TEST(LineServer, AnswersTheWindowsNineByteRequestInPieces) {
    Line line;
    Bytes request = kRead;
    request.push_back(0x00);
    line.window->send({request.begin(), request.begin() + 4});
    std::this_thread::sleep_for(20ms);
    line.window->send({request.begin() + 4, request.end()});
    EXPECT_EQ(line.window->receive(), kWorkedReply);
    line.window->send(request);
    // The second round shows that the zero byte left over from the first request does not spoil
    // the next one.
    EXPECT_EQ(line.window->receive(), kWorkedReply);
    EXPECT_EQ(line.server.stats().requests, 2u);
    EXPECT_EQ(line.server.stats().replies, 2u);
}

TEST(LineServer, PacesRepliesLikeA9600BaudLine) {
    LineConfig paced;
    paced.baud = 9600;
    Line line(Worked(), paced);
    Bytes request = kRead;
    request.push_back(0x00);
    const auto sent = std::chrono::steady_clock::now();
    line.window->send(request);
    EXPECT_EQ(line.window->receive(), kWorkedReply);
    // 9 request characters, 3.5 + 3.5 silent ones, 13 reply characters at 1.0417 ms.
    const double ms =
        std::chrono::duration<double, std::milli>(line.window->arrivals.back() - sent).count();
    // That is 9 + 7 + 13 = 29 characters, or about 30.2 ms; the bound sits a little below it.
    // There is no upper bound, because a loaded machine can add any delay.
    EXPECT_GE(ms, 29.0);
    // Bytes that arrive close together may be picked up by one read, so fewer than 13 arrivals are
    // normal.
    EXPECT_GT(line.window->arrivals.size(), 3u);  // byte by byte, not in one piece
}

TEST(LineServer, EachFault) {
    const auto request = [] {
        Bytes r = kRead;
        r.push_back(0x00);
        return r;
    }();
    {
        LineConfig l = Line::Instant();
        l.faults.dropShare = 1;
        Line line(Worked(), l);
        line.window->send(request);
        EXPECT_TRUE(line.window->receive().empty());
        EXPECT_EQ(line.server.stats().dropped, 1u);
    }
    {
        LineConfig l = Line::Instant();
        l.faults.corruptShare = 1;
        Line line(Worked(), l);
        line.window->send(request);
        const Bytes got = line.window->receive();
        ASSERT_EQ(got.size(), kWorkedReply.size());
        int differing = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            differing += got[i] != kWorkedReply[i];
        EXPECT_EQ(differing, 1);
    }
    {
        LineConfig l = Line::Instant();
        l.faults.splitPieces = 3;
        l.faults.splitGap = 60ms;
        Line line(Worked(), l);
        line.window->send(request);
        EXPECT_EQ(line.window->receive(200ms), kWorkedReply);
        ASSERT_EQ(line.window->arrivals.size(), 3u);
        // Two gaps of 60 ms make 120. The times are taken when the window reads, and a late first
        // read shortens the difference, so 10 ms are allowed for that.
        EXPECT_GE(line.window->arrivals[2] - line.window->arrivals[0], 110ms);
    }
    {
        LineConfig l = Line::Instant();
        l.faults.delay = 80ms;
        Line line(Worked(), l);
        const auto sent = std::chrono::steady_clock::now();
        line.window->send(request);
        EXPECT_EQ(line.window->receive(), kWorkedReply);
        // The clock was read before the request was sent, so delays elsewhere can only lengthen
        // this time and the full 80 ms can be demanded.
        EXPECT_GE(line.window->arrivals[0] - sent, 80ms);
    }
    {
        LineConfig l = Line::Instant();
        l.faults.noiseBytes = 1000;
        Line line(Worked(), l);
        line.window->send(request);
        const Bytes got = line.window->receive();
        ASSERT_EQ(got.size(), kWorkedReply.size() + 1000);
        // The noise follows the reply and must not mix with it: the first 13 bytes are still the
        // reply.
        EXPECT_TRUE(std::equal(kWorkedReply.begin(), kWorkedReply.end(), got.begin()));
        line.server.sendNoise(64 * 1024);
        EXPECT_EQ(line.window->receive().size(), 64u * 1024);
    }
    {
        LineConfig l = Line::Instant();
        // The sensor could answer this read; the fault replaces its data with exception code 4
        // under function 0x83.
        l.faults.exception = 0x04;
        Line line(Worked(), l);
        line.window->send(request);
        EXPECT_EQ(line.window->receive(), WithCrc({0x01, 0x83, 0x04}));
    }
    {
        LineConfig l = Line::Instant();
        l.faults.hangUpAfter = 1;
        Line line(Worked(), l);
        line.window->send(request);
        EXPECT_EQ(line.window->receive(), kWorkedReply);
        EXPECT_TRUE(line.window->hungUp);
        EXPECT_EQ(line.server.stats().hangUps, 1u);
        // Plugged in again: as many replies again before the next hang-up.
        line.server.stop();
        // Opened again after the stop and before the start. The path is asked for anew, since the
        // earlier window still holds the device that hung up. The replies before a hang-up are
        // counted afresh, but the statistics carry on, so hangUps reaches 2.
        ASSERT_TRUE(line.server.openPseudoTerminal());
        line.server.start();
        Window again(line.server.devicePath());
        again.send(request);
        EXPECT_EQ(again.receive(), kWorkedReply);
        EXPECT_TRUE(again.hungUp);
        EXPECT_EQ(line.server.stats().hangUps, 2u);
    }
}

TEST(LineServer, HangUpOnDemandAndANewDeviceAtTheSameLink) {
    const std::string link = testing::TempDir() + "pmsim-test-link";
    LineServer server(Worked(), Line::Instant());
    ASSERT_TRUE(server.openPseudoTerminal(link));
    server.start();
    {
        Window window(link);
        server.hangUp();
        // The bytes don't matter here; the call waits for the hang-up to reach the window, as
        // hungUp is set only while reading.
        window.receive(300ms);
        EXPECT_TRUE(window.hungUp);
    }
    // Checked before stop(), so it is the hang-up itself that must remove the link, as a device
    // node disappears when a device is unplugged. Opening again then puts a new device under the
    // same name.
    EXPECT_FALSE(std::filesystem::exists(link));
    server.stop();
    ASSERT_TRUE(server.openPseudoTerminal(link));
    server.start();
    Window again(link);
    again.send(kRead);
    EXPECT_EQ(again.receive(), kWorkedReply);
}

TEST(LineServer, ARequestWhileTheReplyIsGoingOutIsLost) {
    LineConfig paced;
    paced.baud = 2400;  // a reply of 13 bytes takes 54 ms
    Line line(Worked(), paced);
    Bytes request = kRead;
    request.push_back(0x00);
    line.window->send(request);
    std::this_thread::sleep_for(50ms);  // the reply has begun
    line.window->send(request);
    // A second reply would add 13 more bytes and fail the comparison, so this also shows that the
    // late request was not kept and answered afterwards.
    EXPECT_EQ(line.window->receive(200ms), kWorkedReply);
    EXPECT_EQ(line.server.stats().requests, 2u);
    // The lost request is still counted among the requests: 2 requests are 1 reply and 1 busy.
    EXPECT_EQ(line.server.stats().busy, 1u);
    EXPECT_EQ(line.server.stats().replies, 1u);
}

TEST(LineServer, StrictBaudHearsOnlyAFarEndAtItsOwnRate) {
    struct Row {
        const char* name;
        bool strict;
        std::optional<speed_t> farEndRate;  // none: the far end leaves the line's rate
        bool answered;
    };
    const Row rows[] = {
        {"strict, the far end at the same rate", true, B4800, true},
        {"strict, the far end at another rate", true, B9600, false},
        {"strict, the far end leaves the rate it found", true, std::nullopt, true},
        {"not strict, the far end at another rate", false, B9600, true},
    };
    for (const Row& row : rows) {
        LineConfig l = Line::Instant();
        // The rate still counts on an instant line: it is what the strict check compares with the
        // far end's rate.
        l.baud = 4800;
        l.strictBaud = row.strict;
        LineServer server(Worked(), l);
        ASSERT_TRUE(server.openPseudoTerminal()) << server.error();
        server.start();
        // Without a rate the window writes back the speed it read, so the third row is answered
        // only if the server has already set the device to 4800.
        Window window(server.devicePath(), row.farEndRate);
        window.send(kRead);
        EXPECT_EQ(window.receive(), row.answered ? kWorkedReply : Bytes{}) << row.name;
        // Misheard input is counted in bytes, not requests: the 8 bytes of the read all count when
        // the rates differ, and none do otherwise.
        EXPECT_EQ(server.stats().misheard, row.answered ? 0u : kRead.size()) << row.name;
    }
}
