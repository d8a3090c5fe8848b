// Choosing, opening and closing the port, over real pseudo-terminals.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <QSerialPort>

#include "support/window_fixture.h"

using form::StatusImage;
using testing_support::WindowFixture;

namespace {

// Presses the port buttons and picks from the port and rate lists, then compares the form's state,
// image and messages with what the line really does. LineSpeed opens the device a second time,
// without waiting and without taking it as controlling terminal, and reads its rate; terminal
// settings belong to the device, so this shows what the window set. List index 0 is COM1, so 1 is
// COM2 and 2 is a device that does not exist. Choosing a port that fails to open shows no message;
// the open button and the next request do.
speed_t LineSpeed(const QString& device) {
    termios t{};
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    tcgetattr(fd, &t);
    ::close(fd);
    return cfgetospeed(&t);
}

}  // namespace

class PortHandlersTest : public QObject {
    Q_OBJECT

  private slots:
    void choosingAnotherPortMovesTheLineAndKeepsTheImage() {
        WindowFixture f;
        f.click("cmdCom");  // green in front
        f.pick("Combo1", 1);
        QVERIFY(f.port().PortOpen());
        QCOMPARE(f.port().devicePath(), f.com2.devicePath());
        QCOMPARE(f.state().CommNum, 2);
        QVERIFY(f.state().PortReady);
        QCOMPARE(f.front(), StatusImage::imgConnected);
        // The rate has to go along to the new line: 9600 is read from COM2's own device.
        QCOMPARE(LineSpeed(f.com2.devicePath()), speed_t(B9600));
        QVERIFY(f.messages.shown.empty());
    }

    // Two ways to be missing: COM3 has an entry whose device is not there, COM10 has no entry at
    // all.
    void choosingAMissingPortIsSilentShowsRedAndTheNextRequestReportsIt_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("reason");  // the message's second line
        QTest::newRow("COM3 names no device")
            << 2 << 3 << "设备 /nonexistent/pmtest-missing-port 不存在";
        QTest::newRow("COM10 lies past the list") << 9 << 10 << "COM10 没有对应的设备";
    }

    void choosingAMissingPortIsSilentShowsRedAndTheNextRequestReportsIt() {
        QFETCH(int, index);
        QFETCH(int, number);
        QFETCH(QString, reason);
        WindowFixture f;
        f.click("cmdCom");  // green in front
        QCOMPARE(f.front(), StatusImage::imgConnected);
        f.pick("Combo1", index);
        QVERIFY(!f.port().PortOpen());
        QCOMPARE(f.front(), StatusImage::imgNotConnected);  // not green with the port closed
        QCOMPARE(f.state().CommNum, number);
        // PortReady stays set after the silent failure, so the request below still tries the port;
        // its failure then shows the message and clears the flag.
        QVERIFY(f.state().PortReady);
        QVERIFY(f.messages.shown.empty());
        f.click("comDoOnce");
        QCOMPARE(f.messages.texts(),
                 QStringList{"打开串口出错，请确定串口是否已被占用\n" + reason});
        QCOMPARE(f.front(), StatusImage::imgNotConnected);
        QVERIFY(!f.state().PortReady);
    }

    void rateChangeOnAClosedAndAnOpenPort() {
        WindowFixture f;
        f.click("Command1");
        f.pick("Combo2", 3);
        QCOMPARE(f.state().CommRate, 19200);
        // On a closed port the rate is only stored; the open below puts it on the line.
        QCOMPARE(f.port().Settings(), QString("19200,N,8,1"));
        QVERIFY(!f.port().PortOpen());

        f.click("cmdCom");
        QCOMPARE(LineSpeed(f.com1.devicePath()), speed_t(B19200));
        f.click("Command1");
        f.click("cmdCom");
        f.pick("Combo2", 1);
        QVERIFY(f.port().PortOpen());
        QCOMPARE(f.port().Settings(), QString("4800,N,8,1"));
        QCOMPARE(LineSpeed(f.com1.devicePath()), speed_t(B4800));
        QCOMPARE(f.front(), StatusImage::imgConnected);  // the rate handler changes no image
        QCOMPARE(f.port().RThreshold(), 1);
    }

    void openButtonReopensAnOpenPortWithoutAMessage() {
        WindowFixture f;
        f.click("cmdCom");
        QVERIFY(f.port().PortOpen());
        QCOMPARE(f.front(), StatusImage::imgConnected);
        QVERIFY(f.messages.shown.empty());
        // Still the same line: a byte written now reaches the far end.
        const std::uint8_t one = 0x5A;
        QVERIFY(f.port().Output(std::span(&one, 1)));
        QCOMPARE(f.com1.read(1), QByteArray("\x5A"));
    }

    void openButtonOnAHeldOrMissingPortShowsItsMessage() {
        WindowFixture f;
        QSerialPort other(f.com2.devicePath());  // another program holds COM2
        QVERIFY(other.open(QIODevice::ReadWrite));
        // Choosing the held port fails without a message; the click on cmdCom afterwards tries
        // again and reports it.
        f.pick("Combo1", 1);
        QVERIFY(!f.port().PortOpen());
        QVERIFY(f.messages.shown.empty());
        f.click("cmdCom");
        QCOMPARE(f.front(), StatusImage::imgNotConnected);
        QCOMPARE(f.messages.shown.size(), 1u);
        // This process's own lock is not another program's: the holder goes unnamed.
        QCOMPARE(f.messages.shown[0].text, "串口已打开或被占用！\n" + f.com2.devicePath() +
                                               " 正被其他程序占用（无法查看是哪个程序）");
        QCOMPARE(f.messages.shown[0].title, QString("出错提示"));
        QVERIFY(f.messages.shown[0].warning);

        // Empties the record, so that texts() then holds only the message for COM3.
        f.messages.clear();
        f.pick("Combo1", 2);
        f.click("cmdCom");
        QCOMPARE(f.messages.texts(),
                 QStringList{"串口已打开或被占用！\n设备 /nonexistent/pmtest-missing-port 不存在"});
    }

    void closeButton() {
        WindowFixture f;
        f.click("cmdCom");
        f.click("Command1");
        QVERIFY(!f.port().PortOpen());
        QCOMPARE(f.front(), StatusImage::imgNotConnected);
        f.click("Command1");  // already closed: only the red image
        QCOMPARE(f.front(), StatusImage::imgNotConnected);
        QVERIFY(f.messages.shown.empty());
        // Closing by hand is no failure and leaves PortReady set, unlike a request that cannot
        // open the port.
        QVERIFY(f.state().PortReady);
    }
};

QTEST_MAIN(PortHandlersTest)
#include "port_handlers_test.moc"
