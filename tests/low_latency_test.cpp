// The serial layer asks the driver for low latency when it opens a port. A pseudo-terminal
// refuses (tested with the serial control); here the serial layer's ioctl calls are routed
// through a stand-in driver that accepts, to see the request made.
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <QTest>
#include <cstdarg>

#include "serial/serial_port.h"
#include "support/pty_peer.h"

namespace {

int lowLatencyRequests = 0;
int flagsSet = 0;

}  // namespace

// Linked with --wrap=ioctl: the serial library's own ioctl calls come here.
extern "C" int __real_ioctl(int fd, unsigned long request, ...);
extern "C" int __wrap_ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    if (request == TIOCGSERIAL) {
        *static_cast<serial_struct*>(arg) = serial_struct{};
        return 0;
    }
    if (request == TIOCSSERIAL) {
        ++lowLatencyRequests;
        flagsSet = static_cast<serial_struct*>(arg)->flags;
        return 0;
    }
    return __real_ioctl(fd, request, arg);
}

class LowLatencyTest : public QObject {
    Q_OBJECT

  private slots:
    void openingAPortAsksForLowLatency() {
        testing_support::PtyPeer peer;
        qputenv("PMTEST_PORTS", peer.devicePath().toLocal8Bit());
        serial::SerialPort port;
        QVERIFY(port.setPortOpen(true));
        QCOMPARE(lowLatencyRequests, 1);
        QVERIFY(flagsSet & ASYNC_LOW_LATENCY);
        QVERIFY(port.lowLatency());
        // The line works as before.
        const std::uint8_t byte = 0x42;
        QVERIFY(port.Output(std::span(&byte, 1)));
        QCOMPARE(peer.read(1), QByteArray("\x42"));
    }
};

QTEST_MAIN(LowLatencyTest)
#include "low_latency_test.moc"
