/*
 * Answers as one or more simulated sensors on a serial line: a single thread polls the line, cuts
 * requests out of the bytes it reads, queues the replies as timed chunks and writes each chunk
 * once it is due. Other threads leave their wishes (noise, a hang-up, new faults) under mutex_ or
 * in an atomic, and a byte in a pipe ends the poll early. The serving thread also uses fd_ and
 * outgoing_ outside the lock, so a line may be opened only while that thread is not running: open,
 * start, stop, then open again.
 */
#include "line_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace pmsim {
namespace {

constexpr int kBitsPerCharacter = 10;  // start, 8 data, stop
// A pause longer than this many characters starts a new burst of received bytes.
constexpr double kBurstGapCharacters = 1.5;
constexpr std::size_t kReadChunk = 4096;

// Strict listening compares the far end's rate with this result, so the rates listed here and
// those IsTerminalRate accepts in options.cpp must stay the same.
speed_t SpeedFor(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return B9600;
    }
}

bool MakeRaw(int fd, int baud) {
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    // CLOCAL ignores the modem control lines, which a bare cable may leave unconnected; CREAD lets
    // the port receive at all.
    t.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&t, SpeedFor(baud));
    cfsetospeed(&t, SpeedFor(baud));
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads errno, so it has to run before any cleanup such as close(), which may overwrite it.
std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

LineServer::LineServer(SensorConfig sensor, LineConfig line)
    : LineServer(std::vector<SensorConfig>{sensor}, line) {}

LineServer::LineServer(const std::vector<SensorConfig>& sensors, LineConfig line)
    : line_(line), sensors_(sensors), random_(line.seed) {
    // A failed pipe is kept in error_ instead of being thrown.
    if (pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0)
        error_ = Errno("pipe");
}

// The thread is joined first; only then can the line and the pipe it polls be closed, and
// closeLine needs no lock.
LineServer::~LineServer() {
    stop();
    closeLine();
    for (int fd : wakePipe_) {
        if (fd >= 0)
            close(fd);
    }
}

Clock::duration LineServer::characterTime() const {
    if (line_.instant)
        return Clock::duration::zero();
    // At 9600 baud this is 10 / 9600 s, about 1.04 ms.
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(kBitsPerCharacter) / line_.baud));
}

// The far end's termios live on the pseudo-terminal pair: tcgetattr on our side of it sees
// the rate the far end set.
bool LineServer::farEndAtOurRate() const {
    termios t{};
    if (tcgetattr(fd_, &t) != 0)
        return false;
    // openPseudoTerminal set the far side to this same rate, so a far end that leaves the rate
    // alone is heard too.
    return cfgetospeed(&t) == SpeedFor(line_.baud);
}

bool LineServer::openPseudoTerminal(const std::string& link) {
    std::lock_guard lock(mutex_);
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        error_ = Errno("pseudo-terminal");
        if (master >= 0)
            close(master);
        return false;
    }
    const char* name = ptsname(master);
    const int slave = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    // Raw before the window opens it: a line that echoes would send replies back as requests.
    if (slave < 0 || !MakeRaw(slave, line_.baud)) {
        error_ = Errno("pseudo-terminal slave");
        close(master);
        if (slave >= 0)
            close(slave);
        return false;
    }
    // The new line is adopted before the link is made, because adoptLine removes the previous
    // line's link, which may have the same path.
    adoptLine(master, slave, name);
    if (!link.empty()) {
        std::error_code ec;
        // An error here is overwritten by the next call; an old entry that could not be removed
        // makes create_symlink fail instead.
        std::filesystem::remove(link, ec);
        std::filesystem::create_symlink(devicePath_, link, ec);
        if (ec) {
            error_ = "link " + link + ": " + ec.message();
            return false;
        }
        // Set only once the link exists, so closeLine removes no link that this server did not
        // make.
        link_ = link;
    }
    return true;
}

bool LineServer::openDevice(const std::string& path) {
    std::lock_guard lock(mutex_);
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || !MakeRaw(fd, line_.baud)) {
        error_ = Errno(path);
        if (fd >= 0)
            close(fd);
        return false;
    }
    adoptLine(fd, -1, path);
    return true;
}

// A line replaces the one before it; its faults count its own replies from zero.
void LineServer::adoptLine(int fd, int slaveFd, std::string path) {
    // Called with mutex_ held and no thread running. Closing the old line also empties outgoing_,
    // so a leftover reply cannot go out on the new one.
    closeLine();
    SetNonBlocking(fd);
    fd_ = fd;
    slaveFd_ = slaveFd;
    devicePath_ = std::move(path);
    repliesOnLine_ = 0;
}

std::string LineServer::devicePath() const {
    std::lock_guard lock(mutex_);
    return devicePath_;
}

std::string LineServer::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void LineServer::start() {
    if (thread_.joinable())
        return;
    // Cleared before the thread exists; after an earlier stop() the new thread would otherwise
    // leave its loop at once.
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void LineServer::stop() {
    if (!thread_.joinable())
        return;
    stopping_ = true;
    wake();
    thread_.join();
}

// A running thread closes the line itself, since it may be polling or reading fd_ at this moment;
// the call can therefore return before the line is down. Without a thread the caller closes it,
// and hangUps_ is not raised.
void LineServer::hangUp() {
    hangUpRequested_ = true;
    wake();
    if (!thread_.joinable()) {
        std::lock_guard lock(mutex_);
        closeLine();
    }
}

void LineServer::sendNoise(std::size_t count) {
    {
        std::lock_guard lock(mutex_);
        // Calls add up until the thread takes the sum; while no line is open, the count waits for
        // one.
        noiseRequested_ += count;
    }
    wake();
}

void LineServer::setFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    // Applies from the next reply planned; chunks already queued keep their old plan.
    line_.faults = faults;
}

// f runs with mutex_ held, so calling setFaults, devicePath or another locking method from inside
// it would deadlock.
void LineServer::withSensor(const std::function<void(Sensor&)>& f) {
    std::lock_guard lock(mutex_);
    f(sensors_.sensors().front());
}

// Each counter is loaded on its own, so the numbers may come from slightly different moments.
LineStats LineServer::stats() const {
    return {requests_.load(), replies_.load(),  dropped_.load(),
            busy_.load(),     misheard_.load(), hangUps_.load()};
}

void LineServer::wake() {
    const char byte = 1;
    // The write may fail on a full pipe without harm: the bytes already in it wake the thread just
    // as well.
    [[maybe_unused]] const auto n = write(wakePipe_[1], &byte, 1);
}

void LineServer::closeLine() {
    if (fd_ >= 0)
        close(fd_);
    if (slaveFd_ >= 0)
        close(slaveFd_);
    fd_ = slaveFd_ = -1;
    outgoing_.clear();
    if (!link_.empty()) {
        std::error_code ec;
        std::filesystem::remove(link_, ec);
        link_.clear();
    }
}

void LineServer::run() {
    while (!stopping_) {
        {
            std::lock_guard lock(mutex_);
            if (hangUpRequested_.exchange(false) && fd_ >= 0) {
                ++hangUps_;  // counted before the far end can see it
                closeLine();
            }
            if (noiseRequested_ > 0 && fd_ >= 0) {
                std::vector<std::uint8_t> noise(noiseRequested_);
                for (auto& b : noise)
                    b = static_cast<std::uint8_t>(random_());
                noiseRequested_ = 0;
                outgoing_.push_back({Clock::now(), std::move(noise)});
            }
        }
        pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
        timespec timeout{};
        timespec* wait = nullptr;  // none: until a byte comes or the thread is woken
        if (!outgoing_.empty()) {
            const auto left = outgoing_.front().due - Clock::now();
            if (left <= Clock::duration::zero()) {
                fds[1].events |= POLLOUT;  // due, but the line was full: wait for room
            } else {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
                timeout = {static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
                wait = &timeout;
            }
        }
        const nfds_t count = fd_ >= 0 ? 2 : 1;
        if (ppoll(fds, count, wait, nullptr) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Ends when the non-blocking pipe is empty; a blocking one would hang the thread here.
            while (read(wakePipe_[0], drain, sizeof drain) > 0) {
            }
        }
        if (fd_ < 0)
            continue;
        if (fds[1].revents & POLLIN)
            readLine();
        if (fd_ >= 0)
            writeDue();
    }
}

void LineServer::readLine() {
    std::uint8_t buffer[kReadChunk];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0)
        return;
    if (line_.strictBaud && !farEndAtOurRate()) {
        misheard_ += static_cast<std::uint64_t>(n);  // garbled at the wrong rate: unheard
        return;
    }

    const Clock::time_point now = Clock::now();
    // At 9600 baud the gap is about 1.56 ms. Reads closer together count as one burst, so a
    // request that arrives in pieces is timed as a whole.
    const auto gap =
        std::chrono::duration_cast<Clock::duration>(characterTime() * kBurstGapCharacters);
    if (burstBytes_ == 0 || now - lastByte_ > gap) {
        burstStart_ = now;
        burstBytes_ = 0;
    }
    burstBytes_ += static_cast<std::uint64_t>(n);
    lastByte_ = now;
    // On a real line the request ends when its last character has been sent, however soon
    // the bytes reached us here.
    const Clock::time_point requestEnd =
        burstStart_ + characterTime() * static_cast<long long>(burstBytes_);

    std::lock_guard lock(mutex_);
    framer_.feed(std::span(buffer, static_cast<std::size_t>(n)));
    while (std::optional<std::vector<std::uint8_t>> request = framer_.next()) {
        ++requests_;
        // One line, one talker: a request that comes while the sensor is still answering
        // collides with its reply and is lost, as on a half-duplex RS-485 line.
        if (lineFreeAt_ > now) {
            ++busy_;
            continue;
        }
        answer(*request, requestEnd);
    }
}

void LineServer::answer(const std::vector<std::uint8_t>& request, Clock::time_point requestEnd) {
    const Faults& f = line_.faults;
    std::optional<std::vector<std::uint8_t>> reply = sensors_.answer(request, f.exception);
    if (!reply)
        return;
    // The number passed is this reply's own place on the line, counted from 1. A dropped reply
    // raises neither repliesOnLine_ nor lineFreeAt_, so it brings no hang-up nearer and leaves the
    // line free.
    const ReplyPlan plan =
        PlanReply(std::move(*reply), f, characterTime(), repliesOnLine_ + 1, random_);
    if (plan.dropped) {
        ++dropped_;
        return;
    }
    const Clock::time_point start = std::max(requestEnd, lineFreeAt_);
    for (const TimedChunk& chunk : plan.chunks)
        outgoing_.push_back({start + chunk.at, chunk.bytes, chunk.hangUpAfter});
    ++replies_;
    ++repliesOnLine_;
    lineFreeAt_ = start + plan.lineBusyFor;
}

void LineServer::writeDue() {
    while (!outgoing_.empty() && outgoing_.front().due <= Clock::now()) {
        Chunk& chunk = outgoing_.front();
        const ssize_t n =
            chunk.bytes.empty() ? 0 : write(fd_, chunk.bytes.data(), chunk.bytes.size());
        // The rest stays at the front of the queue, and run() then polls for POLLOUT because its
        // time has passed.
        if (n < 0)
            return;  // the line is full: poll for room
        chunk.bytes.erase(chunk.bytes.begin(), chunk.bytes.begin() + n);
        if (!chunk.bytes.empty())
            return;
        // Copied out first, because pop_front destroys the chunk that the reference names.
        const bool hangUp = chunk.hangUpAfter;
        outgoing_.pop_front();
        if (hangUp) {
            std::lock_guard lock(mutex_);
            ++hangUps_;
            closeLine();
            // closeLine has emptied the queue and set fd_ to -1, so nothing is left to write.
            return;
        }
    }
}

}  // namespace pmsim
