// The simulated sensor: its answers byte for byte, the request framing, and the line with
// each fault, through a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "line_server.h"
#include "modbus/request_frames.h"
#include "request_framer.h"
#include "sensor.h"
#include "sensor_bus.h"

using namespace pmsim;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

const Bytes kRead = {0x01, 0x03, 0x00, 0x00, 0x00, 0x04, 0x44, 0x09};
const Bytes kWorkedReply = {0x01, 0x03, 0x08, 0x00, 0x7B, 0x00, 0xC8,
                            0x01, 0x0E, 0x02, 0x58, 0xDF, 0xA5};

Bytes WithCrc(Bytes frame) {
    AppendCrc(frame);
    return frame;
}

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
        fd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        if (rate) {
            cfsetispeed(&t, *rate);
            cfsetospeed(&t, *rate);
        }
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~Window() { close(fd_); }
    void send(const Bytes& b) { EXPECT_EQ(write(fd_, b.data(), b.size()), ssize_t(b.size())); }
    // Everything that arrives until `quiet` passes without a byte.
    Bytes receive(std::chrono::milliseconds quiet = 150ms) {
        Bytes got;
        pollfd p{fd_, POLLIN, 0};
        while (poll(&p, 1, static_cast<int>(quiet.count())) > 0) {
            std::uint8_t buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                hungUp = true;
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
            arrivals.push_back(std::chrono::steady_clock::now());
        }
        return got;
    }
    bool hungUp = false;
    std::vector<std::chrono::steady_clock::time_point> arrivals;

  private:
    int fd_ = -1;
};

struct Line {
    explicit Line(SensorConfig sensor = Worked(), LineConfig line = Instant())
        : server(sensor, line) {
        EXPECT_TRUE(server.openPseudoTerminal()) << server.error();
        server.start();
        window = std::make_unique<Window>(server.devicePath());
    }
    static LineConfig Instant() {
        LineConfig l;
        l.instant = true;
        return l;
    }
    LineServer server;
    std::unique_ptr<Window> window;
};

}  // namespace

TEST(Sensor, AnswersTheWindowsRequestsByteForByte) {
    Sensor sensor(Worked());
    EXPECT_EQ(sensor.answer(kRead), kWorkedReply);
    EXPECT_EQ(sensor.answer(WithCrc({0x01, 0x03, 0x00, 0x02, 0x00, 0x01})),
              WithCrc({0x01, 0x03, 0x02, 0x01, 0x0E}));
    EXPECT_EQ(sensor.answer(WithCrc({0x01, 0x03, 0x0B, 0x00, 0x00, 0x01})),
              WithCrc({0x01, 0x03, 0x02, 0x00, 0x01}));

    Sensor five(Worked(5));
    const auto read = modbus::BuildAddressReadFrame();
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
    for (const Row& row : rows) {
        SensorConfig config = Worked();
        config.echoAddressChange = row.echo;
        config.ignoreAddressWrite = row.ignore;
        Sensor sensor(config);
        EXPECT_EQ(sensor.answer(change), row.reply) << row.name;
        EXPECT_EQ(sensor.address(), row.addressAfter) << row.name;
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
        EXPECT_EQ(sensor.address(), 1) << c.what;
    }
}

TEST(Sensor, ValuesWanderWithinTheirBandsUnlessFixed) {
    Sensor sensor{SensorConfig{}};
    const Measurements first = sensor.measurements();
    bool moved = false;
    for (int i = 0; i < 500; ++i) {
        sensor.answer(kRead);
        const Measurements& m = sensor.measurements();
        EXPECT_LE(m[0], 9999);
        EXPECT_LE(m[1], 19999);
        EXPECT_GE(m[3], 0);
        EXPECT_LE(m[3], 1000);
        moved = moved || m != first;
    }
    EXPECT_TRUE(moved);
    Sensor fixed(Worked());
    for (int i = 0; i < 10; ++i)
        fixed.answer(kRead);
    EXPECT_EQ(fixed.measurements(), (Measurements{123, 200, 270, 600}));
}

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
            EXPECT_EQ(got, Sensor(Worked(row.answering[0])).answer(row.request)) << row.name;
            continue;
        }
        const Bytes first = *Sensor(Worked(row.answering[0])).answer(row.request);
        const Bytes second = *Sensor(Worked(row.answering[1])).answer(row.request);
        ASSERT_EQ(got->size(), first.size()) << row.name;
        EXPECT_EQ(got->at(0), first[0] & second[0]) << row.name;
        EXPECT_NE(*got, first) << row.name;
        EXPECT_NE(*got, second) << row.name;
        EXPECT_FALSE(GoodCrc(*got)) << row.name;
    }

    // An address change reaches only the sensor it is sent to.
    SensorBus bus({Worked(1), Worked(17)});
    ASSERT_TRUE(bus.answer(modbus::BuildAddressChangeFrame(17, 30)));
    EXPECT_EQ(bus.sensors()[0].address(), 1);
    EXPECT_EQ(bus.sensors()[1].address(), 30);
}

TEST(SensorBus, ACollisionNeverPassesAsAFrame) {
    const auto addressRead = modbus::BuildAddressReadFrame();
    for (int a = 1; a <= 250; ++a) {
        const Bytes ra = *Sensor(Worked(static_cast<std::uint8_t>(a))).answer(addressRead);
        for (int b = a; b <= 250; ++b) {
            const Bytes rb = *Sensor(Worked(static_cast<std::uint8_t>(b))).answer(addressRead);
            const Bytes line = Collide({ra, rb});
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
    bad[7] ^= 1;  // bad CRC
    stream.insert(stream.end(), bad.begin(), bad.end());
    stream.insert(stream.end(), kRead.begin(), kRead.end());
    for (std::uint8_t b : stream)
        framer.feed(std::span(&b, 1));  // one byte at a time

    EXPECT_EQ(framer.next(), kRead);
    EXPECT_EQ(framer.next(), kRead);
    EXPECT_EQ(framer.next(), std::nullopt);
}

TEST(RequestFramer, AnUnfinishedLongCandidateDoesNotHoldBackAGoodFrame) {
    RequestFramer framer;
    // Looks like the start of a multiple write of 200 bytes.
    Bytes stream = {0x01, 0x10, 0x00, 0x00, 0x00, 0x64, 0xC8};
    stream.insert(stream.end(), kRead.begin(), kRead.end());
    framer.feed(stream);
    EXPECT_EQ(framer.next(), kRead);
    Bytes flood(5000, 0x10);
    framer.feed(flood);
    EXPECT_EQ(framer.next(), std::nullopt);
    EXPECT_LE(framer.buffered(), 300u);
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
    EXPECT_GE(ms, 29.0);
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
        EXPECT_GE(line.window->arrivals[2] - line.window->arrivals[0], 110ms);
    }
    {
        LineConfig l = Line::Instant();
        l.faults.delay = 80ms;
        Line line(Worked(), l);
        const auto sent = std::chrono::steady_clock::now();
        line.window->send(request);
        EXPECT_EQ(line.window->receive(), kWorkedReply);
        EXPECT_GE(line.window->arrivals[0] - sent, 80ms);
    }
    {
        LineConfig l = Line::Instant();
        l.faults.noiseBytes = 1000;
        Line line(Worked(), l);
        line.window->send(request);
        const Bytes got = line.window->receive();
        ASSERT_EQ(got.size(), kWorkedReply.size() + 1000);
        EXPECT_TRUE(std::equal(kWorkedReply.begin(), kWorkedReply.end(), got.begin()));
        line.server.sendNoise(64 * 1024);
        EXPECT_EQ(line.window->receive().size(), 64u * 1024);
    }
    {
        LineConfig l = Line::Instant();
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
        window.receive(300ms);
        EXPECT_TRUE(window.hungUp);
    }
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
    EXPECT_EQ(line.window->receive(200ms), kWorkedReply);
    EXPECT_EQ(line.server.stats().requests, 2u);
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
        l.baud = 4800;
        l.strictBaud = row.strict;
        LineServer server(Worked(), l);
        ASSERT_TRUE(server.openPseudoTerminal()) << server.error();
        server.start();
        Window window(server.devicePath(), row.farEndRate);
        window.send(kRead);
        EXPECT_EQ(window.receive(), row.answered ? kWorkedReply : Bytes{}) << row.name;
        EXPECT_EQ(server.stats().misheard, row.answered ? 0u : kRead.size()) << row.name;
    }
}
