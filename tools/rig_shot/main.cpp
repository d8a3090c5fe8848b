// Saves a picture of the real rig window, drawn offscreen, after seconds of polling three
// simulated lines of four sensors each, the third line with a silent sensor and replies
// now and then corrupted.
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/rig/rig_table_model.h"
#include "app/rig/rig_window.h"
#include "line_server.h"

namespace {

constexpr int kLines = 3;
constexpr int kSensorsPerLine = 4;
constexpr int kPollingMs = 6000;

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rig_shot FILE.png\n");
        return 2;
    }
    // The platform plugin is chosen while QApplication is constructed, so the variable has to be
    // set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    // Declared before the window, so the window is destroyed first and the simulated lines outlive
    // it on every return.
    std::vector<std::unique_ptr<pmsim::LineServer>> lines;
    app::RigWindow window;
    for (int l = 1; l <= kLines; ++l) {
        std::vector<pmsim::SensorConfig> sensors;
        for (int a = 1; a <= kSensorsPerLine; ++a) {
            pmsim::SensorConfig sensor;
            sensor.address = static_cast<std::uint8_t>(a);
            sensor.seed = static_cast<std::uint32_t>(10 * l + a);
            sensor.silent = l == kLines && a == 3;
            sensors.push_back(sensor);
        }
        pmsim::LineConfig config;
        if (l == kLines)
            config.faults.corruptShare = 0.15;
        auto line = std::make_unique<pmsim::LineServer>(sensors, config);
        // The window is given the device path below, so the pseudo terminal has to be open by
        // then.
        if (!line->openPseudoTerminal()) {
            std::fprintf(stderr, "rig_shot: %s\n", line->error().c_str());
            return 1;
        }
        line->start();
        for (int a = 1; a <= kSensorsPerLine; ++a) {
            app::RigSensor sensor;
            sensor.label = QStringLiteral("L%1-A%2").arg(l).arg(a);
            sensor.port = QString::fromStdString(line->devicePath());
            sensor.address = a;
            sensor.intervalMs = 250;
            sensor.timeoutMs = 150;
            window.addSensor(sensor);
        }
        lines.push_back(std::move(line));
    }
    window.resize(820, 360);
    window.show();
    window.start();
    // The event loop runs for 6000 ms, the span of 24 polling intervals of 250 ms, and then exec()
    // returns.
    QTimer::singleShot(kPollingMs, &application, &QApplication::quit);
    QApplication::exec();
    // The order matters for the picture: polling stops, the model is flushed, the events this
    // leaves are handled, and only then is the window grabbed.
    window.stop();
    window.model().flush();
    QApplication::processEvents();
    const QPixmap picture = window.grab();
    for (auto& line : lines)
        line->stop();
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "rig_shot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
