/*
 * Runs a simulated sensor on a pseudo-terminal, opens that terminal as COM1 and sends Modbus
 * requests to it through the monitor host's runner. The order of set-up matters: the terminal must
 * exist before its path can go into PMTEST_PORTS, and the variable must be set before the port is
 * opened. measure() then sends one request and runs the event loop until the tracker reports the
 * exchange finished.
 */
#pragma once

#include <QTest>
#include <optional>

#include "app/monitor/monitor_host.h"
#include "app/monitor/monitor_window.h"
#include "line_server.h"
#include "modbus/request_frames.h"
#include "serial/serial_port.h"

namespace testing_support {

// The monitor over the simulated sensor: a serial port on its pseudo-terminal and the
// host's runner, which the window's requests go through too.
struct MonitoredLine {
    explicit MonitoredLine(pmsim::SensorConfig sensor = {}, pmsim::LineConfig line = {})
        : server(sensor, line) {
        if (!server.openPseudoTerminal())
            qFatal("pmsim: %s", server.error().c_str());
        server.start();
        qputenv("PMTEST_PORTS", QByteArray::fromStdString(server.devicePath()));
        port.setCommPort(1);
        if (!port.setPortOpen(true))
            qFatal("cannot open the simulated sensor: %s", qPrintable(port.errorString()));
        host.runner().setTimeoutMs(kTimeoutMs);
    }
    // The port lets go of the terminal while the server still holds its far end.
    ~MonitoredLine() {
        port.setPortOpen(false);
        server.stop();
    }

    // One measurement request (registers 0 to 3 of device 1), until its verdict.
    exchange::Exchange measure() {
        std::optional<exchange::Exchange> done;
        // Connected before send(), so that no verdict is missed, and disconnected before
        // returning, since the lambda refers to the local done.
        const QMetaObject::Connection c =
            QObject::connect(&host.tracker(), &exchange::ExchangeTracker::finished,
                             [&done](const exchange::Exchange& e) { done = e; });
        const modbus::MeasurementFrame frame = modbus::BuildMeasurementFrame(1, 3, 0, 4);
        host.runner().send({{frame.begin(), frame.end()},
                            modbus::ReplyKind::Measurement,
                            modbus::ReplyLengthFor(4)});
        const bool finished = QTest::qWaitFor([&done] { return done.has_value(); }, 5 * kTimeoutMs);
        QObject::disconnect(c);
        if (!finished)
            qFatal("no verdict");
        return *done;
    }

    static constexpr int kTimeoutMs = 300;
    pmsim::LineServer server;
    serial::SerialPort port;
    // Built from port, so it must stay declared after it.
    app::MonitorHost host{port};
};

}  // namespace testing_support
