#pragma once

#include "line_server.h"
#include "window_access.h"

namespace testing_support {

// A real window whose COM1 is the simulated sensor on a pseudo-terminal.
struct SimWindowFixture : WindowAccess {
    // With a link, COM1 is named by the link, so that a new device can appear at that name.
    explicit SimWindowFixture(pmsim::SensorConfig sensor = {}, pmsim::LineConfig line = {},
                              const std::string& link = {})
        : server(sensor, line) {
        if (!server.openPseudoTerminal(link))
            qFatal("pmsim: %s", server.error().c_str());
        server.start();
        qputenv("PMTEST_PORTS",
                QByteArray::fromStdString(link.empty() ? server.devicePath() : link));
        createWindow();
    }
    ~SimWindowFixture() {
        window.reset();
        server.stop();
    }

    pmsim::LineServer server;
};

}  // namespace testing_support
