#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "reply_plan.h"
#include "request_framer.h"
#include "sensor_bus.h"

namespace pmsim {

struct LineConfig {
    // Bytes are paced as on a line at this rate, 8N1: a character time of 10 bits, and the
    // 3.5-character silences that end a request and precede a reply.
    int baud = 9600;
    // Answer at once, without the line's timing (benchmarks).
    bool instant = false;
    // Hear only a far end that set the line to `baud`: a pseudo-terminal carries the rate
    // its far end set, so a master trying other rates gets no answer. On a real device the
    // rate is the one pmsim sets, so this has no meaning there.
    bool strictBaud = false;
    Faults faults;
    std::uint32_t seed = 1;
};

struct LineStats {
    std::uint64_t requests = 0;  // frames with a good CRC, to any address
    std::uint64_t replies = 0;   // replies put on the line, whole
    std::uint64_t dropped = 0;   // replies held back by the drop fault
    std::uint64_t busy = 0;      // requests that came while a reply was still going out
    std::uint64_t misheard = 0;  // bytes that came at another rate than the line's (strict)
    std::uint64_t hangUps = 0;
};

// The sensor on a line: a pseudo-terminal whose far end the window opens, or a serial
// device. Serves requests on a thread of its own until stopped.
class LineServer {
  public:
    LineServer(SensorConfig sensor, LineConfig line);
    // Several sensors on the line (see SensorBus).
    LineServer(const std::vector<SensorConfig>& sensors, LineConfig line);
    ~LineServer();
    LineServer(const LineServer&) = delete;
    LineServer& operator=(const LineServer&) = delete;

    // A new pseudo-terminal, raw, whose device is devicePath(); with a link path, a
    // symbolic link there names it (an old link is replaced).
    bool openPseudoTerminal(const std::string& link = {});
    // A real serial device (a loop-back cable, an adapter), raw, at the line's rate.
    bool openDevice(const std::string& path);
    std::string devicePath() const;
    std::string error() const;

    void start();
    void stop();

    // Closes the line as a pulled-out adapter does; the link, if any, is removed.
    void hangUp();
    // Puts count random bytes on the line now.
    void sendNoise(std::size_t count);
    void setFaults(const Faults& faults);
    // Runs f on the (first) sensor, between requests.
    void withSensor(const std::function<void(Sensor&)>& f);

    LineStats stats() const;

  private:
    struct Chunk {
        Clock::time_point due;
        std::vector<std::uint8_t> bytes;
        bool hangUpAfter = false;
    };

    void run();
    void readLine();
    void answer(const std::vector<std::uint8_t>& request, Clock::time_point requestEnd);
    void writeDue();
    void adoptLine(int fd, int slaveFd, std::string path);
    void closeLine();
    void wake();
    Clock::duration characterTime() const;
    bool farEndAtOurRate() const;

    LineConfig line_;
    mutable std::mutex mutex_;  // sensor_, faults, pending noise and hang-up, error_
    SensorBus sensors_;
    RequestFramer framer_;
    std::mt19937 random_;
    std::deque<Chunk> outgoing_;
    Clock::time_point lineFreeAt_{};
    Clock::time_point burstStart_{};
    Clock::time_point lastByte_{};
    std::uint64_t burstBytes_ = 0;
    // Replies since this line was opened: a hang-up fault counts them, so that a device
    // plugged in again hangs up after as many replies again.
    std::uint64_t repliesOnLine_ = 0;

    int fd_ = -1;
    int slaveFd_ = -1;  // held open so that the line stays up while the window is away
    std::string devicePath_;
    std::string link_;
    std::string error_;
    int wakePipe_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> hangUpRequested_{false};
    std::size_t noiseRequested_ = 0;

    std::atomic<std::uint64_t> requests_{0}, replies_{0}, dropped_{0}, busy_{0}, misheard_{0},
        hangUps_{0};
};

}  // namespace pmsim
