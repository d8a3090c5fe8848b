// Saves a picture of the real monitor window, drawn offscreen, after minutes of polling the
// simulated sensor with faults: the sensor's real replies, some dropped, broken or refused,
// judged as the tracker judges them and given the times they would have had.
#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>
#include <random>

#include "app/monitor/exchange_log_view.h"
#include "app/monitor/monitor_host.h"
#include "app/monitor/monitor_window.h"
#include "app/monitor/statistics_view.h"
#include "app/monitor/trend_view.h"
#include "modbus/crc16.h"
#include "modbus/request_frames.h"
#include "sensor.h"
#include "serial/serial_port.h"

namespace {

constexpr int kMinutes = 9;
constexpr int kPeriodMs = 500;

std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> frame) {
    const std::uint16_t crc = modbus::Crc16Value(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

// One exchange of polling at the given time, with the faults of a bad line now and then.
exchange::Exchange Polled(pmsim::Sensor& sensor, const QDateTime& time, std::mt19937& random,
                          bool unplugged) {
    exchange::Exchange e;
    e.time = time;
    e.port = QStringLiteral("/dev/ttyUSB0");
    e.baud = 9600;
    e.awaited = modbus::ReplyKind::Measurement;
    const modbus::MeasurementFrame request = modbus::BuildMeasurementFrame(1, 3, 0, 4);
    e.request.assign(request.begin(), request.end());
    std::vector<std::uint8_t> reply =
        sensor.answer(std::span<const std::uint8_t>(request.data(), 8))
            .value_or(std::vector<std::uint8_t>{});
    const int dice = std::uniform_int_distribution<int>(0, 99)(random);
    if (unplugged || dice < 4) {
        reply.clear();  // no reply
    } else if (dice < 7) {
        reply[4] ^= 0x10;  // a bit flipped on the line
    } else if (dice < 8) {
        reply = WithCrc({0x01, 0x83, 0x04});  // the sensor refuses
    } else if (dice < 9) {
        reply.resize(7);  // cut short
    }
    e.reply = reply;
    e.judgement = modbus::JudgeExchange(e.request, e.awaited, e.reply);
    if (!reply.empty())
        e.latencyMs = 14.0 + std::uniform_real_distribution<double>(0, 4)(random);
    e.endedAtDeadline = !e.latencyMs.has_value();
    return e;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: monitor_shot FILE.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    serial::SerialPort port;  // never opened: the exchanges come from the sensor directly
    app::MonitorHost host(port);
    app::MonitorWindow& monitor = host.monitor();
    monitor.resize(1000, 620);
    monitor.show();

    pmsim::Sensor sensor;
    std::mt19937 random(7);
    const QDateTime end = QDateTime::currentDateTimeUtc();
    const QDateTime start = end.addSecs(-60 * kMinutes);
    const int count = kMinutes * 60 * 1000 / kPeriodMs;
    for (int i = 0; i < count; ++i) {
        const QDateTime time = start.addMSecs(static_cast<qint64>(i) * kPeriodMs);
        // The adapter pulled out for twenty seconds, two minutes in.
        const bool unplugged = i >= 240 && i < 280;
        if (i == 240)
            emit host.tracker().finished([&] {
                exchange::Exchange e;
                e.kind = exchange::EntryKind::HangUp;
                e.time = time;
                e.eventText = QStringLiteral("串口已断开");
                return e;
            }());
        emit host.tracker().finished(Polled(sensor, time, random, unplugged));
    }
    monitor.log().model().flush();
    monitor.statistics().refresh();
    monitor.trend().redrawNow();
    QApplication::processEvents();
    // The trend above, the last exchanges below.
    const QPixmap trend = monitor.grab();
    monitor.tabs().setCurrentIndex(1);
    QApplication::processEvents();
    const QPixmap table = monitor.grab();
    QPixmap both(trend.width(), trend.height() + table.height());
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, trend);
    painter.drawPixmap(0, trend.height(), table);
    painter.end();
    if (!both.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "monitor_shot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
