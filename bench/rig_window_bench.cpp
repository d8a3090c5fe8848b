// The rig window shown, following 64 simulated sensors (8 lines paced at 9600 baud, 8 sensors
// each, every line polled back to back), beside mbpoll polling 8 addresses of one such line
// in the same seconds; with "wandering" the 64 sensors' values wander, so that every value
// cell changes with nearly every exchange (mbpoll's sensors stay fixed). Prints key=value lines:
//   rig_window_bench PMSIM SECONDS [wandering]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/rig/rig_table_model.h"
#include "app/rig/rig_window.h"
#include "serial/event_loop_choice.h"
#include "spawned_process.h"

namespace {

using namespace std::chrono_literals;

constexpr int kLines = 8;
// The mbpoll command in main spells this count out as "1:8", so the two have to change together.
constexpr int kSensorsPerLine = 8;

using bench::Spawn;

// Looks every 20 ms, at most 250 times, so it gives up after 5 s and returns in either case.
void WaitFor(const std::string& path) {
    for (int i = 0; i < 250 && access(path.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(20ms);
}

// Adds user and system time, each held as whole seconds plus microseconds: 1 s 200000 us of user
// time and 0 s 50000 us of system time give 1.25.
double CpuSeconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// RUSAGE_SELF covers all threads of this process but not its children, so the simulators and
// mbpoll stay out of the window's figure.
double OwnCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return CpuSeconds(u);
}

// Paint events of the table's viewport: how often the rows are drawn.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The event is passed on, since a filter that swallowed it would leave the table undrawn.
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    const bool wandering = argc == 4 && std::string(argv[3]) == "wandering";
    if (argc != 3 && !wandering) {
        std::fprintf(stderr, "usage: rig_window_bench PMSIM SECONDS [wandering]\n");
        return 2;
    }
    const std::string pmsim = argv[1];
    const int seconds = std::atoi(argv[2]);
    serial::PreferQtsOwnEventLoop();  // as pmtest does
    QApplication application(argc, argv);
    // The process id keeps the links and the output file of two simultaneous runs apart.
    const std::string base = "/tmp/pmtest-rig-bench-" + std::to_string(getpid());

    // Eight lines of eight sensors in one simulator, and one more line for mbpoll.
    std::vector<std::string> args{pmsim};
    for (int a = 1; a <= kSensorsPerLine; ++a) {
        args.push_back("--sensor");
        args.push_back(std::to_string(a) + (wandering ? "" : "=12.3,20,27,60"));
    }
    for (int l = 1; l <= kLines; ++l) {
        args.push_back("--line");
        args.push_back("--link");
        args.push_back(base + "-line" + std::to_string(l));
    }
    const pid_t lines = Spawn(args);
    // mbpoll gets a simulator process and a line of its own, so its requests do not share a line
    // with the window's.
    std::vector<std::string> mbArgs{pmsim, "--link", base + "-mbpoll"};
    for (int a = 1; a <= kSensorsPerLine; ++a) {
        mbArgs.push_back("--sensor");
        mbArgs.push_back(std::to_string(a) + "=12.3,20,27,60");
    }
    const pid_t mbSim = Spawn(mbArgs);
    // The links have to exist before the window is started on them as ports.
    for (int l = 1; l <= kLines; ++l)
        WaitFor(base + "-line" + std::to_string(l));
    WaitFor(base + "-mbpoll");

    app::RigWindow window;
    for (int l = 1; l <= kLines; ++l) {
        for (int a = 1; a <= kSensorsPerLine; ++a) {
            app::RigSensor sensor;
            sensor.label = QStringLiteral("L%1-A%2").arg(l).arg(a);
            sensor.port = QString::fromStdString(base + "-line" + std::to_string(l));
            sensor.address = a;
            // One byte takes about 1 ms at 9600 baud, so this is shorter than any exchange of
            // several bytes.
            sensor.intervalMs = 1;
            sensor.timeoutMs = 200;
            window.addSensor(sensor);
        }
    }
    window.resize(1100, 900);
    window.show();
    PaintCounter counter;
    // A table view paints its rows on the viewport, so a filter on the view itself would miss
    // these events.
    window.table().viewport()->installEventFilter(&counter);
    long long exchanges = 0;
    long long good = 0;
    // Counts from the start, settling time included; the measured share is found later by
    // subtracting exchangesAtStart.
    QObject::connect(&window, &app::RigWindow::exchangeFinished,
                     [&](int, const exchange::Exchange&) { ++exchanges; });
    window.start();

    // Two seconds to settle, then the measured seconds, with mbpoll beside.
    QElapsedTimer clock;
    double cpuAtStart = 0;
    long long exchangesAtStart = 0;
    int paintsAtStart = 0;
    pid_t mbpoll = 0;
    const std::string mbOut = base + "-mbpoll.out";
    // With SECONDS = 10 this fires at 2 s and the quit below at 12 s. mbpoll is spawned before the
    // clock and the counters are read, so the cost of spawning is not charged to the window.
    QTimer::singleShot(2000, [&] {
        mbpoll = Spawn({"/usr/bin/mbpoll", "-m", "rtu", "-a", "1:8", "-b", "9600", "-P", "none",
                        "-t", "4", "-0", "-r", "0", "-c", "4", "-l", "11", base + "-mbpoll"},
                       mbOut.c_str());
        clock.start();
        cpuAtStart = OwnCpuSeconds();
        exchangesAtStart = exchanges;
        paintsAtStart = counter.paints;
    });
    QTimer::singleShot(2000 + seconds * 1000, [&] { QApplication::quit(); });
    QApplication::exec();
    // The figures are taken before window.stop(), which keeps the shutdown out of them.
    const double cpu = OwnCpuSeconds() - cpuAtStart;
    const double elapsed = static_cast<double>(clock.elapsed()) / 1000.0;
    const long long measured = exchanges - exchangesAtStart;
    const int paints = counter.paints - paintsAtStart;
    window.stop();
    // Sums over the whole run, so the good share is later divided by all exchanges and not by the
    // measured ones.
    for (int r = 0; r < window.model().rows(); ++r)
        good += window.model().row(r).statistics.good();

    kill(mbpoll, SIGINT);
    rusage u{};
    int status = 0;
    // Reaps mbpoll and fills u with the usage of that one child over its whole life, which matches
    // the requests counted from its whole output.
    wait4(mbpoll, &status, 0, &u);
    std::ifstream in(mbOut);
    long long mbRequests = 0;
    // Each output line that begins with "-- Polling" adds 1, any other 0.
    for (std::string line; std::getline(in, line);)
        mbRequests += line.rfind("-- Polling", 0) == 0;
    std::remove(mbOut.c_str());
    kill(lines, SIGTERM);
    kill(mbSim, SIGTERM);
    waitpid(lines, nullptr, 0);
    waitpid(mbSim, nullptr, 0);

    // The floor of 1 avoids a division by zero when nothing was exchanged. For example, 0.5 s of
    // CPU over 10000 exchanges is 50 us each.
    const double rigUs = 1e6 * cpu / static_cast<double>(std::max(measured, 1LL));
    const double mbUs = 1e6 * CpuSeconds(u) / static_cast<double>(std::max(mbRequests, 1LL));
    std::printf(
        "rig_sensors=%d\nrig_exchanges=%lld\nrig_exchanges_per_second=%.1f\n"
        "rig_good_share=%.4f\nrig_cpu_us_per_exchange=%.2f\nrig_paints_per_second=%.2f\n"
        "mbpoll_requests=%lld\nmbpoll_cpu_us_per_request=%.2f\nrig_to_mbpoll=%.2f\n",
        kLines * kSensorsPerLine, measured, static_cast<double>(measured) / elapsed,
        static_cast<double>(good) / static_cast<double>(std::max(exchanges, 1LL)), rigUs,
        static_cast<double>(paints) / elapsed, mbRequests, mbUs, rigUs / mbUs);
    return 0;
}
