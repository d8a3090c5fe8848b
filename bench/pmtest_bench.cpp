// Benchmarks that print figures as key=value lines; ./run bench runs each several times and
// writes the medians to docs/performance.md.
//
//   pmtest_bench roundtrip N      the window's request handler to its four values, N cycles
//   pmtest_bench roundtrip-record N   the same with recording off and on in turns of 500
//                                 cycles, N cycles of each
//   pmtest_bench libmodbus N      modbus_read_registers on the same kind of line, N cycles
//   pmtest_bench roundtrip-cold N, libmodbus-cold N
//                                 the same with the caches made cold before each cycle
//   pmtest_bench wire N           as roundtrip, against a sensor paced at 9600 baud
//   pmtest_bench cost PMSIM S shown|hidden|monitor|record
//                                 CPU a request polling at 50 ms for S seconds, beside mbpoll
//                                 polling its own simulator at 50 ms at the same time (both
//                                 replies paced at 9600 baud); then, shown, idle for S seconds;
//                                 monitor: shown with the monitor window open beside it,
//                                 its trend and table filled with ten minutes of exchanges
//                                 first, and the memory kept meanwhile; each mode counts the
//                                 exchanges that failed;
//                                 record: shown, recording off, off with a bare write()
//                                 a reply, and on, in turns of 1 s
//                                 shown and hidden also run a bare QSerialPort poller of
//                                 their own (bare-qt) and the wake floor over the same
//                                 seconds
//   pmtest_bench bare-qt PMSIM S  that poller: 2 s of warm-up, then S seconds measured
//   pmtest_bench wake-floor S     two wake-ups every 50 ms and nothing else, run beside the
//                                 window as bare-qt is
//   pmtest_bench startup N PROBE...  wall time from exec to the first paint, N starts of each
//                                 probe, interleaved
//   pmtest_bench stalled PMSIM S  the window and the monitor polling at 50 ms while the loop
//                                 stalls 40 ms every 780 ms: the exchanges that failed
//   pmtest_bench day-memory       the monitor's memory over a day of polling at 50 ms, time
//                                 sped up: a day's exchanges fed to it as the tracker gives them
//   pmtest_bench bare-memory      a bare Qt process with one window shown: its resident memory
#include <fcntl.h>
#include <malloc.h>
#include <modbus.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/monitor/exchange_log_view.h"
#include "app/monitor/monitor_host.h"
#include "app/monitor/monitor_window.h"
#include "app/monitor/trend_view.h"
#include "line_server.h"
#include "modbus/crc16.h"
#include "modbus/exchange_judge.h"
#include "modbus/request_frames.h"
#include "sensor.h"
#include "serial/event_loop_choice.h"
#include "spawned_process.h"
#include "support/recording_messages.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A run that fails says why: report.sh shows the last lines of its error output.
int Fail(const char* why) {
    std::fprintf(stderr, "pmtest_bench: %s\n", why);
    return 1;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void PrintSamples(const char* name, const std::vector<double>& ms) {
    std::printf("%s_p50_ms=%.4f\n%s_p99_ms=%.4f\n%s_min_ms=%.4f\n", name, Percentile(ms, 0.5), name,
                Percentile(ms, 0.99), name, *std::min_element(ms.begin(), ms.end()));
}

pmsim::SensorConfig Sensor() {
    pmsim::SensorConfig s;
    s.fixed = pmsim::Measurements{123, 200, 270, 600};
    return s;
}

double CpuSeconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double SelfCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return CpuSeconds(u);
}

// Times a thread of this process went to sleep waiting for something: its wake-ups.
long SelfWakeUps() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

double MiB(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// The process's resident memory now, from /proc.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// What the program has allocated and not freed (the allocator's own view, without what it
// keeps free for later).
double HeapInUseBytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// A measurement exchange as the tracker finishes it: the simulated sensor's reply to the
// window's request, judged, at the given time; with noise, that many bytes follow the reply.
exchange::Exchange Polled(pmsim::Sensor& sensor, qint64 msecsSinceEpoch, int noise = 0) {
    exchange::Exchange e;
    e.time = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
    e.awaited = modbus::ReplyKind::Measurement;
    const modbus::MeasurementFrame request = modbus::BuildMeasurementFrame(1, 3, 0, 4);
    e.request.assign(request.begin(), request.end());
    e.reply = *sensor.answer(std::span<const std::uint8_t>(request.data(), 8));
    for (int i = 0; i < noise; ++i)
        e.reply.push_back(static_cast<std::uint8_t>(i * 7));
    e.latencyMs = 31.0;
    e.judgement = modbus::JudgeExchange(e.request, e.awaited, e.reply);
    return e;
}

// The monitor as after ten minutes of polling at 50 ms up to now: its trend's span and its
// table full, so that each redraw costs what it costs in daily use.
void FillMonitor(app::MonitorHost& host) {
    pmsim::Sensor sensor(Sensor());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    constexpr int kTenMinutes = 10 * 60 * 20;
    for (int i = kTenMinutes; i > 0; --i)
        emit host.tracker().finished(Polled(sensor, now - 50LL * i));
    host.monitor().log().model().flush();
    host.monitor().trend().redrawNow();
}

using bench::Spawn;

// The simulated sensor as a process of its own, so that its CPU is not counted here.
struct SimProcess {
    SimProcess(const std::string& pmsim, const std::string& link) {
        pid = Spawn({pmsim, "--link", link, "--values", "12.3,20,27,60"});
        for (int i = 0; i < 100 && access(link.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(20ms);
    }
    ~SimProcess() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid_t pid;
};

// The window and its request-to-values time: the slot runs after the window's receive
// handler, which is connected first.
struct TimedWindow {
    explicit TimedWindow(const std::string& port) {
        qputenv("PMTEST_PORTS", QByteArray::fromStdString(port));
        window = std::make_unique<app::MainWindow>(&messages);
        once = window->findChild<QPushButton*>("comDoOnce");
        QObject::connect(&window->MSComm1(), &serial::SerialPort::OnComm,
                         [this] { replied = Clock::now(); });
    }
    // One click and its reply, with the window's thread asleep in its event loop meanwhile.
    // The loop is left by looking at the reply, not by quitting it: a quit wakes the loop
    // once more, and that wake-up would be the bench's, not the window's.
    double cycle() {
        replied.reset();
        const Clock::time_point start = Clock::now();
        once->click();
        while (!replied)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return Ms(*replied - start);
    }
    testing_support::RecordingMessages messages;
    std::unique_ptr<app::MainWindow> window;
    QPushButton* once = nullptr;
    std::optional<Clock::time_point> replied;
};

// The simulated sensor on a pseudo-terminal, served on a thread of this process; null when
// the pseudo-terminal did not open.
std::unique_ptr<pmsim::LineServer> StartSensor(bool instant) {
    pmsim::LineConfig line;
    line.instant = instant;
    auto server = std::make_unique<pmsim::LineServer>(Sensor(), line);
    if (!server->openPseudoTerminal())
        return nullptr;
    server->start();
    return server;
}

// Runs the event loop, asleep between events, for the given time.
void RunFor(std::chrono::milliseconds length) {
    QEventLoop loop;
    QTimer::singleShot(length, &loop, &QEventLoop::quit);
    loop.exec();
}

// Recording on, to a new file in the temporary folder; false when it did not start.
bool StartRecording(app::MainWindow& window, std::string& path) {
    path = "/tmp/pmtest-bench-record-" + std::to_string(getpid()) + ".csv";
    std::remove(path.c_str());
    window.startRecording(QString::fromStdString(path));
    return window.monitor().recorder().recording();
}

// Between two polls at 50 ms the machine runs other work, and a program's code and data are
// cold when it wakes. The cold round trips stand in for that: before each cycle they write
// over more memory than the caches hold.
constexpr std::size_t kColdBytes = std::size_t{64} << 20;

void EvictCaches(std::size_t bytes) {
    if (bytes == 0)
        return;
    static std::vector<char> junk;
    junk.resize(std::max(junk.size(), bytes));
    for (std::size_t i = 0; i < bytes; i += 64)
        junk[i] = static_cast<char>(junk[i] + 1);
}

int RoundTrip(const char* name, bool paced, int cycles, bool shown = false, std::size_t evict = 0) {
    const std::unique_ptr<pmsim::LineServer> server = StartSensor(!paced);
    if (!server)
        return Fail("the simulated sensor did not start");
    TimedWindow w(server->devicePath());
    if (shown) {
        w.window->show();  // its painting is part of each cycle
        RunFor(std::chrono::milliseconds(300));
    }
    for (int i = 0; i < std::min(cycles / 10, 200); ++i)
        w.cycle();  // warm-up
    std::vector<double> ms;
    for (int i = 0; i < cycles; ++i) {
        EvictCaches(evict);
        ms.push_back(w.cycle());
    }
    if (w.window->findChild<QLineEdit*>("txtValue_0")->text() != "12.3")
        return Fail("the window did not show the sensor's PM2.5");
    PrintSamples(name, ms);
    return 0;
}

// Recording off and on in blocks of cycles taken in turn, so that both see the same machine.
int RoundTripRecord(int cycles) {
    constexpr int kBlock = 500;
    const std::unique_ptr<pmsim::LineServer> server = StartSensor(true);
    if (!server)
        return Fail("the simulated sensor did not start");
    TimedWindow w(server->devicePath());
    std::string recordPath;
    if (!StartRecording(*w.window, recordPath))
        return Fail("recording did not start");
    record::Recorder& recorder = w.window->monitor().recorder();
    for (int i = 0; i < std::min(cycles / 10, 200); ++i)
        w.cycle();  // warm-up, recording
    recorder.stop();
    std::vector<double> off, on;
    long long recorded = recorder.rowsWritten();
    for (int block = 0; off.size() + on.size() < 2 * static_cast<std::size_t>(cycles); ++block) {
        const bool recording = block % 2 == 1;
        if (recording && !recorder.start(QString::fromStdString(recordPath)))
            return Fail("recording did not start again");
        for (int i = 0; i < kBlock; ++i)
            (recording ? on : off).push_back(w.cycle());
        if (recording) {
            recorder.stop();
            recorded += recorder.rowsWritten();
        }
    }
    if (w.window->findChild<QLineEdit*>("txtValue_0")->text() != "12.3")
        return Fail("the window did not show the sensor's PM2.5");
    std::remove(recordPath.c_str());
    if (recorded < static_cast<long long>(on.size()))
        return Fail("fewer rows recorded than exchanges");
    PrintSamples("roundtrip", off);
    PrintSamples("roundtrip_record", on);
    return 0;
}

int LibModbus(const char* name, int cycles, std::size_t evict = 0) {
    const std::unique_ptr<pmsim::LineServer> server = StartSensor(true);
    if (!server)
        return Fail("the simulated sensor did not start");
    modbus_t* ctx = modbus_new_rtu(server->devicePath().c_str(), 9600, 'N', 8, 1);
    modbus_set_slave(ctx, 1);
    if (modbus_connect(ctx) != 0)
        return Fail("libmodbus did not connect");
    std::uint16_t regs[4];
    std::vector<double> ms;
    for (int i = 0; i < cycles + std::min(cycles / 10, 200); ++i) {
        EvictCaches(evict);
        const Clock::time_point start = Clock::now();
        if (modbus_read_registers(ctx, 0, 4, regs) != 4)
            return Fail("libmodbus read no registers");
        if (i >= std::min(cycles / 10, 200))
            ms.push_back(Ms(Clock::now() - start));
    }
    modbus_close(ctx);
    modbus_free(ctx);
    if (regs[0] != 123)
        return Fail("libmodbus read the wrong PM2.5");
    PrintSamples(name, ms);
    return 0;
}

// mbpoll polling its own simulator every 50 ms, until finish() reports its CPU a request.
struct MbPollProcess {
    explicit MbPollProcess(const std::string& pmsim)
        : link("/tmp/pmtest-bench-mbpoll-" + std::to_string(getpid())),
          out(link + ".out"),
          sim(pmsim, link),
          pid(Spawn({"/usr/bin/mbpoll", "-m", "rtu", "-a", "1", "-b", "9600", "-P", "none", "-t",
                     "4", "-0", "-r", "0", "-c", "4", "-l", "50", link},
                    out.c_str())) {}
    void finish() {
        kill(pid, SIGINT);
        int status = 0;
        rusage u{};
        wait4(pid, &status, 0, &u);
        std::ifstream in(out);
        int requests = 0;
        for (std::string line; std::getline(in, line);)
            requests += line.rfind("-- Polling", 0) == 0;
        std::remove(out.c_str());
        const double cpu = CpuSeconds(u);
        std::printf(
            "mbpoll_requests=%d\nmbpoll_cpu_us_per_request=%.2f\n"
            "mbpoll_wakeups_per_request=%.2f\n",
            requests, 1e6 * cpu / std::max(requests, 1),
            static_cast<double>(u.ru_nvcsw) / std::max(requests, 1));
    }
    std::string link, out;
    SimProcess sim;
    pid_t pid;
};

// The least a Qt program pays for the same polling: a QSerialPort written every 50 ms and
// read on readyRead until the reply is whole, nothing judged or shown. Run as a process of
// its own beside the window: two seconds of warm-up, then S seconds measured.
int BareQtPoller(const std::string& pmsim, int seconds) {
    const std::string link = "/tmp/pmtest-bench-bare-" + std::to_string(getpid());
    SimProcess sim(pmsim, link);
    QSerialPort port(QString::fromStdString(link));
    port.setBaudRate(9600);
    if (!port.open(QIODevice::ReadWrite))
        return Fail("the bare Qt poller could not open its line");
    const modbus::ReadFrame request = modbus::BuildReadFrame(1, 0, 4);
    long long replies = 0;
    QByteArray reply;
    QObject::connect(&port, &QSerialPort::readyRead, [&] {
        reply += port.readAll();
        if (reply.size() >= 13) {
            ++replies;
            reply.clear();
        }
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        reply.clear();
        port.write(reinterpret_cast<const char*>(request.data()),
                   static_cast<qint64>(request.size()));
    });
    tick.start(50);
    RunFor(2s);  // warm-up
    const long long before = replies;
    const double cpu = SelfCpu();
    const long wakeUps = SelfWakeUps();
    RunFor(std::chrono::seconds(seconds));
    const double used = SelfCpu() - cpu;
    const auto counted = static_cast<double>(std::max(replies - before, 1LL));
    std::printf(
        "bare_qt_requests=%lld\nbare_qt_cpu_us_per_request=%.2f\n"
        "bare_qt_wakeups_per_request=%.2f\n",
        replies - before, 1e6 * used / counted,
        static_cast<double>(SelfWakeUps() - wakeUps) / counted);
    return 0;
}

// The least two wake-ups a request cost on this machine, doing nothing else: a thread that
// sleeps as the window polling at 50 ms does, until the reply is due (31 ms after the request,
// as the serial control learns it at 9600 baud) and until the next tick. Two seconds of
// warm-up, then S seconds measured.
int WakeFloor(int seconds) {
    static constexpr auto kPace = 50ms;
    const auto cycle = [](Clock::time_point tick) {
        std::this_thread::sleep_until(tick + 31ms);
        std::this_thread::sleep_until(tick + kPace);
    };
    Clock::time_point tick = Clock::now();
    for (auto end = tick + 2s; tick < end; tick += kPace)
        cycle(tick);
    const double cpu = SelfCpu();
    const long wakeUps = SelfWakeUps();
    const int cycles = static_cast<int>(std::chrono::seconds(seconds) / kPace);
    for (int i = 0; i < cycles; ++i, tick += kPace)
        cycle(tick);
    std::printf("floor_cpu_us_per_request=%.2f\nfloor_wakeups_per_request=%.2f\n",
                1e6 * (SelfCpu() - cpu) / cycles,
                static_cast<double>(SelfWakeUps() - wakeUps) / cycles);
    return 0;
}

// A process of this program measuring beside the window, over about the same seconds (MODE
// PMSIM S or MODE S); finish() prints its figures.
struct BesideProcess {
    explicit BesideProcess(std::vector<std::string> args)
        : out("/tmp/pmtest-bench-" + args[0] + "-" + std::to_string(getpid()) + ".out"),
          pid(Spawn(WithSelf(std::move(args)), out.c_str())) {}
    static std::vector<std::string> WithSelf(std::vector<std::string> args) {
        args.insert(args.begin(), "/proc/self/exe");
        return args;
    }
    void finish() {
        waitpid(pid, nullptr, 0);
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            std::printf("%s\n", line.c_str());
        std::remove(out.c_str());
    }
    std::string out;
    pid_t pid;
};

enum class Showing { Hidden, Shown, WithMonitor };

// What the process keeps over the seconds measured with the monitor open, beside what its
// trend and table hold.
struct MonitorGrowth {
    static double Held(app::MonitorWindow& monitor) {
        return static_cast<double>(monitor.trend().model().byteCount() +
                                   monitor.log().model().byteCount());
    }
    void start(app::MonitorWindow& monitor) {
        heap = HeapInUseBytes();
        resident = ResidentBytes();
        held = Held(monitor);
        trendRows = monitor.trend().model().rowCount();
    }
    void finish(app::MonitorWindow& monitor, int seconds) {
        const double heapGrowth = HeapInUseBytes() - heap;
        const double perSecond = 1024.0 * seconds;
        std::printf(
            "heap_growth_kib_per_s=%.3f\nrss_growth_kib_per_s=%.3f\n"
            "trend_points_kib_per_s=%.3f\nother_heap_growth_kib_per_s=%.3f\n",
            heapGrowth / perSecond, (ResidentBytes() - resident) / perSecond,
            20.0 * static_cast<double>(monitor.trend().model().rowCount() - trendRows) / perSecond,
            (heapGrowth - (Held(monitor) - held)) / perSecond);
    }
    double heap = 0, resident = 0, held = 0;
    std::size_t trendRows = 0;
};

int Cost(const std::string& pmsim, int seconds, Showing showing) {
    const bool shown = showing != Showing::Hidden;
    const std::string link = "/tmp/pmtest-bench-" + std::to_string(getpid());
    SimProcess sim(pmsim, link);
    TimedWindow w(link);
    if (shown)
        w.window->show();  // painting is part of the cost
    if (showing == Showing::WithMonitor) {
        w.window->monitor().openMonitor();
        FillMonitor(w.window->monitor());
    }
    // What the line carried: every exchange judged while the CPU is measured.
    int exchanges = 0, failed = 0;
    bool counting = false;
    QObject::connect(&w.window->monitor().tracker(), &exchange::ExchangeTracker::finished,
                     [&](const exchange::Exchange& e) {
                         if (!counting || e.kind != exchange::EntryKind::Exchange)
                             return;
                         ++exchanges;
                         failed += e.judgement.severity == modbus::Severity::Failed;
                     });
    const auto run = [](std::chrono::milliseconds length) { RunFor(length); };
    w.window->findChild<QLineEdit*>("txtTimerSet")->setText("50");
    w.window->findChild<QPushButton*>("cmdOneM")->click();
    run(2s);  // warm-up
    BesideProcess bareQt({"bare-qt", pmsim, std::to_string(seconds - 2)});
    BesideProcess wakeFloor({"wake-floor", std::to_string(seconds - 2)});
    MbPollProcess mbpoll(pmsim);
    // Starting them holds the loop up; the next request may then come too soon for its reply.
    run(300ms);
    const QLabel* counter = w.window->findChild<QLabel*>("lblCounter");
    const QLabel* eventCounter = w.window->findChild<QLabel*>("lblErrCounter");
    const int requestsBefore = counter->text().toInt();
    const int eventsBefore = eventCounter->text().toInt();
    MonitorGrowth growth;
    if (showing == Showing::WithMonitor)
        growth.start(w.window->monitor().monitor());
    double cpu = SelfCpu();
    const long wakeUps = SelfWakeUps();
    Clock::time_point start = Clock::now();
    counting = true;
    run(std::chrono::seconds(seconds));
    counting = false;
    const double wakeUpsPerRequest = static_cast<double>(SelfWakeUps() - wakeUps);
    const double pollingShare = (SelfCpu() - cpu) / (Ms(Clock::now() - start) / 1000);
    const int requests = counter->text().toInt() - requestsBefore;
    // A reply lost would look like a saving: the replies are counted too (the window counts
    // each request whose reply raised a receive event). A request in flight at either end can
    // make them differ by one.
    const int replies = eventCounter->text().toInt() - eventsBefore;
    mbpoll.finish();
    bareQt.finish();
    wakeFloor.finish();
    if (showing == Showing::WithMonitor)
        growth.finish(w.window->monitor().monitor(), seconds);
    w.window->findChild<QPushButton*>("cmdStopOnce")->click();
    std::printf(
        "polling_cpu_percent=%.4f\nrequests=%d\nreplies=%d\nexchanges=%d\nfailed=%d\n"
        "cpu_us_per_request=%.2f\nwakeups_per_request=%.2f\n",
        100 * pollingShare, requests, replies, exchanges, failed,
        1e6 * pollingShare * seconds / std::max(requests, 1),
        wakeUpsPerRequest / std::max(requests, 1));
    if (!shown)
        return 0;
    run(1s);
    cpu = SelfCpu();
    start = Clock::now();
    run(std::chrono::seconds(seconds));
    const double idleShare = (SelfCpu() - cpu) / (Ms(Clock::now() - start) / 1000);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("idle_cpu_percent=%.4f\npeak_rss_mib=%.1f\n", 100 * idleShare,
                static_cast<double>(u.ru_maxrss) / 1024.0);
    return 0;
}

// The window and the monitor polling at 50 ms for S seconds while the loop stalls for 40 ms
// every 780 ms, as a redraw of the trend stalls it on a slow machine: the exchanges that
// failed. The stall falls wherever it falls beside the ticks.
int Stalled(const std::string& pmsim, int seconds) {
    const std::string link = "/tmp/pmtest-bench-stall-" + std::to_string(getpid());
    SimProcess sim(pmsim, link);
    TimedWindow w(link);
    w.window->show();
    w.window->monitor().openMonitor();
    int exchanges = 0, failed = 0;
    QObject::connect(&w.window->monitor().tracker(), &exchange::ExchangeTracker::finished,
                     [&](const exchange::Exchange& e) {
                         if (e.kind != exchange::EntryKind::Exchange)
                             return;
                         ++exchanges;
                         failed += e.judgement.severity == modbus::Severity::Failed;
                     });
    QTimer stall;
    QObject::connect(&stall, &QTimer::timeout, [] { std::this_thread::sleep_for(40ms); });
    w.window->findChild<QLineEdit*>("txtTimerSet")->setText("50");
    w.window->findChild<QPushButton*>("cmdOneM")->click();
    RunFor(1s);  // warm-up
    exchanges = failed = 0;
    stall.start(780);
    RunFor(std::chrono::seconds(seconds));
    stall.stop();
    w.window->findChild<QPushButton*>("cmdStopOnce")->click();
    std::printf("stalled_exchanges=%d\nstalled_failed=%d\n", exchanges, failed);
    return exchanges > 0 ? 0 : Fail("no exchange while the loop stalled");
}

// Shown and polling at 50 ms, in turns of a second, S seconds in all, so that all three see
// the same machine: recording off; off, with a bare write() of a row's length to a file in
// the same folder after each exchange (what keeping every row costs the kernel at least);
// recording on.
int CostRecord(const std::string& pmsim, int seconds) {
    constexpr auto kBlock = 1s;
    enum Turn { Off, BareWrite, Recording, kTurns };
    const std::string link = "/tmp/pmtest-bench-" + std::to_string(getpid());
    SimProcess sim(pmsim, link);
    TimedWindow w(link);
    w.window->show();
    std::string recordPath;
    if (!StartRecording(*w.window, recordPath))
        return Fail("recording did not start");
    app::MonitorHost& host = w.window->monitor();
    record::Recorder& recorder = host.recorder();
    const std::string barePath = recordPath + ".bare";
    const int bare = ::open(barePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_TRUNC, 0644);
    bool bareWrites = false;
    const std::string line(200, 'x');
    QObject::connect(&host.tracker(), &exchange::ExchangeTracker::finished, [&] {
        if (bareWrites && ::write(bare, line.data(), line.size()) < 0)
            std::perror("bare write");
    });
    const QLabel* counter = w.window->findChild<QLabel*>("lblCounter");
    w.window->findChild<QLineEdit*>("txtTimerSet")->setText("50");
    w.window->findChild<QPushButton*>("cmdOneM")->click();
    RunFor(2s);  // warm-up, recording
    recorder.stop();
    double cpu[kTurns] = {}, wall[kTurns] = {};
    long long requests[kTurns] = {}, recorded = 0, recordingTurns = 0;
    for (int block = 0; block < std::max(int(kTurns), seconds); ++block) {
        const Turn turn = static_cast<Turn>(block % kTurns);
        if (turn == Recording && !recorder.start(QString::fromStdString(recordPath)))
            return Fail("recording did not start again");
        bareWrites = turn == BareWrite;
        const int before = counter->text().toInt();
        const double cpuBefore = SelfCpu();
        const Clock::time_point start = Clock::now();
        RunFor(kBlock);
        cpu[turn] += SelfCpu() - cpuBefore;
        wall[turn] += Ms(Clock::now() - start) / 1000;
        requests[turn] += counter->text().toInt() - before;
        if (turn == Recording) {
            recorder.stop();
            recorded += recorder.rowsWritten();
            ++recordingTurns;
        }
    }
    bareWrites = false;
    w.window->findChild<QPushButton*>("cmdStopOnce")->click();
    ::close(bare);
    std::remove(barePath.c_str());
    std::remove(recordPath.c_str());
    // A request still in flight when a turn ends has its reply, and its row, after the stop.
    if (recorded < requests[Recording] - recordingTurns) {
        std::fprintf(stderr, "pmtest_bench: %lld rows recorded for %lld requests\n", recorded,
                     requests[Recording]);
        return 1;
    }
    const char* names[kTurns] = {"", "_bare_write", "_record"};
    for (int t = 0; t < kTurns; ++t)
        std::printf("polling_cpu_percent%s=%.4f\ncpu_us_per_request%s=%.2f\n", names[t],
                    100 * cpu[t] / wall[t], names[t],
                    1e6 * cpu[t] / static_cast<double>(std::max(requests[t], 1LL)));
    return 0;
}

// A day of polling at 50 ms, sped up: its 1 728 000 exchanges fed to the monitor (shown) as the
// tracker gives them, a simulated 50 ms apart, with the table shown and the trend redrawn every
// simulated 100 s. Memory is read once the table is full and the trend's span (ten minutes)
// filled, and again at the day's end. Then the table is filled again with replies followed by
// 4000 bytes of noise.
int DayMemory() {
    constexpr long long kDay = 24LL * 3600 * 20;
    constexpr int kTenMinutes = 10 * 60 * 20;
    constexpr int kTurn = 2000;
    serial::SerialPort port;  // never opened
    app::MonitorHost host(port);
    host.openMonitor();
    RunFor(300ms);
    app::MonitorWindow& monitor = host.monitor();
    const double rssAtStart = ResidentBytes();
    pmsim::Sensor sensor(Sensor());
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - 50 * kDay;
    double rssFilled = 0, heapFilled = 0;
    const Clock::time_point began = Clock::now();
    const auto feed = [&](long long from, long long to, int noise) {
        for (long long i = from; i < to; ++i) {
            emit host.tracker().finished(Polled(sensor, start + 50 * i, noise));
            // As in daily use, the table takes its rows every 100 ms and the loop runs at
            // least once a second; the trend is redrawn less often than it would be.
            if ((i + 1) % 2 == 0)
                monitor.log().model().flush();
            if ((i + 1) % 20 == 0)
                QCoreApplication::processEvents();
            if ((i + 1) % kTurn == 0) {
                monitor.trend().redrawNow();
                QCoreApplication::processEvents();
            }
            if (i + 1 == kTenMinutes) {
                rssFilled = ResidentBytes();
                heapFilled = HeapInUseBytes();
            }
        }
        monitor.log().model().flush();
        QCoreApplication::processEvents();
    };
    feed(0, kDay, 0);
    const double feedSeconds = Ms(Clock::now() - began) / 1000;
    const double rssDay = ResidentBytes(), heapDay = HeapInUseBytes();
    const auto table = static_cast<double>(monitor.log().model().byteCount());
    const auto trend = static_cast<double>(monitor.trend().model().byteCount());
    const long long points = static_cast<long long>(monitor.trend().model().pointCount());
    feed(kDay, kDay + monitor.log().model().capacity(), 4000);
    const double rssNoise = ResidentBytes();
    const auto tableNoise = static_cast<double>(monitor.log().model().byteCount());
    if (host.statistics().requests() != kDay + monitor.log().model().capacity())
        return Fail("the statistics did not count every exchange fed");
    std::printf(
        "day_exchanges=%lld\nday_feed_s=%.1f\nday_rss_start_mib=%.1f\nday_rss_filled_mib=%.1f\n"
        "day_rss_end_mib=%.1f\nday_rss_growth_mib=%.1f\nday_heap_growth_mib=%.1f\n"
        "day_trend_points=%lld\nday_trend_mib=%.1f\nday_table_mib=%.1f\n"
        "noise_table_mib=%.1f\nnoise_rss_growth_mib=%.1f\n",
        kDay, feedSeconds, MiB(rssAtStart), MiB(rssFilled), MiB(rssDay), MiB(rssDay - rssFilled),
        MiB(heapDay - heapFilled), points, MiB(trend), MiB(table), MiB(tableNoise),
        MiB(rssNoise - rssDay));
    return 0;
}

// The reference for the monitor's memory: a bare Qt process with one window shown.
int BareMemory() {
    QWidget window;
    window.resize(900, 600);
    window.show();
    RunFor(300ms);
    std::printf("bare_rss_mib=%.1f\n", MiB(ResidentBytes()));
    return 0;
}

// Interleaved, so that a change of the machine's load weighs on every probe alike.
int StartUp(int runs, const std::vector<std::string>& probes) {
    std::vector<std::vector<double>> ms(probes.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t p = 0; p < probes.size(); ++p) {
            const Clock::time_point start = Clock::now();
            const pid_t pid = Spawn({probes[p]});
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "%s failed\n", probes[p].c_str());
                return 1;
            }
            ms[p].push_back(Ms(Clock::now() - start));
        }
    }
    for (std::size_t p = 0; p < probes.size(); ++p) {
        const std::string name = probes[p].substr(probes[p].rfind('/') + 1);
        std::printf("%s_ms=%.3f\n", name.c_str(), Percentile(ms[p], 0.5));
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || (argc < 3 && std::string(argv[1]) != "day-memory" &&
                     std::string(argv[1]) != "bare-memory")) {
        std::fprintf(stderr, "usage: see the top of bench/pmtest_bench.cpp\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "startup")
        return StartUp(std::atoi(argv[2]), std::vector<std::string>(argv + 3, argv + argc));
    if (mode == "libmodbus")
        return LibModbus("libmodbus", std::atoi(argv[2]));
    if (mode == "libmodbus-cold")
        return LibModbus("libmodbus_cold", std::atoi(argv[2]), kColdBytes);
    if (mode == "wake-floor")
        return WakeFloor(std::atoi(argv[2]));
    if (mode == "bare-qt" && argc > 3) {
        QCoreApplication core(argc, argv);
        return BareQtPoller(argv[2], std::atoi(argv[3]));
    }
    // The machine cost runs on the platform it is given (Xvfb for the shown window).
    if (mode != "cost")
        qputenv("QT_QPA_PLATFORM", "offscreen");
    serial::PreferQtsOwnEventLoop();  // as the tool's own main does
    QApplication application(argc, argv);
    if (mode == "roundtrip")
        return RoundTrip("roundtrip", false, std::atoi(argv[2]));
    if (mode == "roundtrip-cold")
        return RoundTrip("roundtrip_cold", false, std::atoi(argv[2]), false, kColdBytes);
    if (mode == "roundtrip-shown")
        return RoundTrip("roundtrip", false, std::atoi(argv[2]), true);
    if (mode == "roundtrip-record")
        return RoundTripRecord(std::atoi(argv[2]));
    if (mode == "wire")
        return RoundTrip("wire", true, std::atoi(argv[2]));
    if (mode == "stalled" && argc > 3)
        return Stalled(argv[2], std::atoi(argv[3]));
    if (mode == "day-memory")
        return DayMemory();
    if (mode == "bare-memory")
        return BareMemory();
    if (mode == "cost" && argc > 4 && std::string(argv[4]) == "record")
        return CostRecord(argv[2], std::atoi(argv[3]));
    if (mode == "cost" && argc > 4) {
        const std::string showing = argv[4];
        return Cost(argv[2], std::atoi(argv[3]),
                    showing == "monitor" ? Showing::WithMonitor
                    : showing == "shown" ? Showing::Shown
                                         : Showing::Hidden);
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
