#pragma once

#include "pty_peer.h"
#include "window_access.h"

namespace testing_support {

// A real window whose COM1 and COM2 are pseudo-terminals held by the test, and whose COM3
// names a device that does not exist.
struct WindowFixture : WindowAccess {
    static constexpr char kMissingDevice[] = "/nonexistent/pmtest-missing-port";

    explicit WindowFixture(
        app::MainWindow::PortStartUp ports = app::MainWindow::PortStartUp::AtOnce) {
        qputenv("PMTEST_PORTS",
                (com1.devicePath() + ":" + com2.devicePath() + ":" + kMissingDevice).toLocal8Bit());
        createWindow(ports);
    }

    PtyPeer com1;
    PtyPeer com2;
};

}  // namespace testing_support
