#pragma once

#include "line_server.h"
#include "window_access.h"

namespace testing_support {

// A real window whose COM1 is the simulated sensor on a pseudo-terminal.
struct SimWindowFixture : WindowAccess {
    explicit SimWindowFixture(pmsim::SensorConfig sensor = {}, pmsim::LineConfig line = {})
        : server(sensor, line) {
        if (!server.openPseudoTerminal()) qFatal("pmsim: %s", server.error().c_str());
        server.start();
        qputenv("PMTEST_PORTS", QByteArray::fromStdString(server.devicePath()));
        createWindow();
    }
    ~SimWindowFixture() {
        window.reset();
        server.stop();
    }

    pmsim::LineServer server;
};

}  // namespace testing_support
