// How long the line goes unwatched while the rest of a frame comes: the characters' time on
// the wire at the line's rate, rounded down to the timer's milliseconds, and no wait for a
// rest shorter than 2 ms. A character of 8 data bits, no parity and one stop bit is 10 bits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QSerialPort>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <optional>

#include "serial/frame_wait.h"
#include "serial/line_settings.h"
#include "support/pty_peer.h"

using serial::FrameWait;
using serial::LineSettings;
using namespace std::chrono_literals;

namespace {

LineSettings At(int baud) {
    LineSettings line;
    line.baudRate = baud;
    return line;
}

TEST(FrameWait, OneCharacterTakesTenBitsAtTheRate) {
    struct Row {
        const char* name;
        int baud;
        std::chrono::microseconds time;
    };
    for (const Row& row : {
             Row{"2400: 10 / 2400 s", 2400, 4167us},
             Row{"4800: 10 / 4800 s", 4800, 2084us},
             Row{"9600: 10 / 9600 s", 9600, 1042us},
             Row{"19200: 10 / 19200 s", 19200, 521us},
         }) {
        EXPECT_EQ(FrameWait::TimeFor(1, At(row.baud)), row.time) << row.name;
    }
}

TEST(FrameWait, TheRestOfAFrameIsWaitedForAsLongAsItTakesOnTheWire) {
    struct Row {
        const char* name;
        int baud;
        int missing;
        std::optional<std::chrono::milliseconds> wait;
    };
    // A measurement reply is 13 bytes: 12 missing after its first, 5 after its first 8.
    for (const Row& row : {
             Row{"2400, 12 missing: 120 bits, 50 ms", 2400, 12, 50ms},
             Row{"2400, 5 missing: 50 bits, 20.8 ms", 2400, 5, 20ms},
             Row{"4800, 12 missing: 25 ms", 4800, 12, 25ms},
             Row{"4800, 5 missing: 10.4 ms", 4800, 5, 10ms},
             Row{"9600, 12 missing: 12.5 ms", 9600, 12, 12ms},
             Row{"9600, 5 missing: 5.2 ms", 9600, 5, 5ms},
             Row{"9600, 2 missing: 2.08 ms", 9600, 2, 2ms},
             Row{"9600, 1 missing: 1.04 ms is watched as it comes", 9600, 1, std::nullopt},
             Row{"19200, 12 missing: 6.25 ms", 19200, 12, 6ms},
             Row{"19200, 5 missing: 2.6 ms", 19200, 5, 2ms},
             Row{"19200, 3 missing: 1.56 ms is watched as it comes", 19200, 3, std::nullopt},
             Row{"nothing missing", 9600, 0, std::nullopt},
         }) {
        EXPECT_EQ(FrameWait::RestOfFrame(row.missing, At(row.baud)), row.wait) << row.name;
    }
}

TEST(FrameWait, ParityAndASecondStopBitLengthenTheCharacter) {
    LineSettings line = At(9600);
    line.parity = QSerialPort::EvenParity;
    EXPECT_EQ(FrameWait::RestOfFrame(12, line), 13ms) << "11 bits: 13.75 ms";
    line.stopBits = QSerialPort::TwoStop;
    EXPECT_EQ(FrameWait::RestOfFrame(12, line), 15ms) << "12 bits: 15 ms";
}

// The wait started on an open line is the one computed, not a moment longer: the timer's own
// interval is read, no clock.
TEST(FrameWait, AnOpenLineGoesUnwatchedForTheRestOfTheFrameAndNoMore) {
    int argc = 1;
    char name[] = "frame_wait_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    testing_support::PtyPeer peer;
    const int fd = ::open(QFile::encodeName(peer.devicePath()).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    QSocketNotifier line(fd, QSocketNotifier::Read);
    FrameWait wait;
    EXPECT_FALSE(wait.waitForReply(22ms)) << "no line to leave unwatched";
    wait.watchLine(&line);

    wait.waitFor(12, At(9600));
    ASSERT_TRUE(wait.waiting());
    EXPECT_EQ(wait.pendingWait(), 12ms);
    wait.stop();
    wait.waitFor(12, At(2400));
    EXPECT_EQ(wait.pendingWait(), 50ms);
    wait.stop();
    wait.waitFor(1, At(9600));
    EXPECT_FALSE(wait.waiting()) << "1.04 ms is watched as it comes";
    ASSERT_TRUE(wait.waitForReply(22ms));
    EXPECT_EQ(wait.pendingWait(), 22ms);
    EXPECT_FALSE(line.isEnabled());
    wait.stop();
    EXPECT_FALSE(wait.waiting());
    EXPECT_TRUE(line.isEnabled());
    ::close(fd);
}

}  // namespace
