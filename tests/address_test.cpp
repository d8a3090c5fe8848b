// "读地址" and "执行" on the real window: frames on the wire, the reply's address, refusals.
#include "support/sim_window_fixture.h"
#include "support/standard_sensor.h"
#include "support/window_fixture.h"

using form::StatusImage;
using testing_support::Hex;
using testing_support::SimWindowFixture;
using testing_support::WindowFixture;

// Drives the window's address commands as a user would: a test fills boxes, clicks a button, then
// reads the request from the far end of the serial line and, where a reply matters, writes one
// back. WindowFixture leaves the sensor's side to the test through com1, while SimWindowFixture
// puts a simulated sensor there. Replies arrive asynchronously, so the first check after one waits
// with QTRY_COMPARE and the checks behind it read the settled window. Slots ending in _data supply
// rows for the slot of the same name without the suffix, and a new fixture per row keeps state
// from passing between rows.
class AddressTest : public QObject {
    Q_OBJECT

  private slots:
    void readAddressWithThePortOpen() {
        WindowFixture f;
        // Leftover text makes the clearing visible: the box must be empty after the click, before
        // any reply has arrived.
        f.get<widgets::HexBox>("txtState")->setPlainText(" 99");
        f.setText("txtSetID_0", "x");  // the read reads no box
        f.click("cmdReadAdd");
        f.click("cmdReadAdd");
        // Two clicks put two complete eight-byte frames on the wire, although no reply came
        // between them. The command box shows just the latest one, at three characters a byte,
        // hence 24.
        QCOMPARE(Hex(f.com1.read(16)),
                 QByteArray("FA 03 00 00 00 01 91 81 FA 03 00 00 00 01 91 81"));
        QCOMPARE(f.text("txtCommand"), QString("FA 03 00 00 00 01 91 81 "));
        QCOMPARE(f.text("txtCommand").size(), 24);
        QCOMPARE(f.front(), StatusImage::imgConnected);
        QCOMPARE(f.text("txtState"), QString());
        QCOMPARE(f.state().ReplyKind, modbus::ReplyKind::AddressRead);
        // The whole seven-byte reply raises the event, so that its CRC is checked.
        QCOMPARE(f.port().RThreshold(), 7);
        QCOMPARE(f.text("lblCounter"), QString("2"));  // each read counts as a request

        // Address 5, function 3, two data bytes, the value 00 05 and the CRC with its low byte
        // first. Sender and value agree here, so both address boxes must end at 5.
        f.com1.write({0x05, 0x03, 0x02, 0x00, 0x05, 0x89, 0x87});
        QTRY_COMPARE(f.text("txtStationID"), QString("5"));
        QCOMPARE(f.text("txtSetID_0"), QString("5"));
        QCOMPARE(f.text("txtState"), QString(" 05 03 02 00 05 89 87"));
        f.click("comDoOnce");  // the next measurement goes to the sensor read back
        QCOMPARE(Hex(f.com1.read(9).left(1)), QByteArray("05"));
    }

    void readAddressWithThePortClosed() {
        WindowFixture f;
        // This click closes the port that the fixture starts with. The read still builds its frame
        // and sets the awaited reply kind; what must not happen is a byte on the wire or a message
        // box.
        f.click("Command1");
        f.click("cmdReadAdd");
        QCOMPARE(f.text("txtCommand"), QString("FA 03 00 00 00 01 91 81 "));
        QCOMPARE(f.front(), StatusImage::imgNotConnected);
        QVERIFY(f.messages.shown.empty());
        QVERIFY(f.state().PortReady);
        QCOMPARE(f.state().ReplyKind, modbus::ReplyKind::AddressRead);
        QVERIFY(f.com1.drain().isEmpty());
    }

    // The frame is the current address, function 06, register 0B 00, the new address as a 16-bit
    // value and the CRC. A current address of 255 is accepted although 251 is refused as a new
    // one, and a fraction is cut off, not rounded: 250.9 gives FA, which is still in range.
    void changeFrames_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("1 to 1") << "1"
                                << "1" << QByteArray("01 06 0B 00 00 01 4A 2E");
        QTest::newRow("1 to 2") << "1"
                                << "2" << QByteArray("01 06 0B 00 00 02 0A 2F");
        QTest::newRow("255 to 3") << "255"
                                  << "3" << QByteArray("FF 06 0B 00 00 03 DE 31");
        QTest::newRow("1 to 250") << "1"
                                  << "250" << QByteArray("01 06 0B 00 00 FA 0B AD");
        QTest::newRow("1 to 250.9") << "1"
                                    << "250.9" << QByteArray("01 06 0B 00 00 FA 0B AD");
    }

    void changeFrames() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QByteArray, frame);
        WindowFixture f;
        f.setText("txtSetID_0", current);
        f.setText("txtSetID_1", next);
        f.click("cmdChangeID");
        QCOMPARE(Hex(f.com1.read(8)), frame);
        QCOMPARE(f.text("txtCommand"), QString(frame) + " ");
        // Six bytes is the length of the sensor's short acknowledgement, such as 02 06 01 07 and
        // two CRC bytes. It must be set per request, as a read waits for 7 and a measurement for
        // 13.
        QCOMPARE(f.port().RThreshold(), 6);
        QCOMPARE(f.state().ReplyKind, modbus::ReplyKind::AddressChange);
        QCOMPARE(f.front(), StatusImage::imgConnected);
        QVERIFY(f.messages.shown.empty());
    }

    void changeOfFractionalAddressesAndItsReply() {
        WindowFixture f;
        f.setText("txtSetID_0", "2.9");
        f.setText("txtSetID_1", "7.5");
        f.click("cmdChangeID");
        const QByteArray frame = f.com1.read(8);
        // Both fractions are cut: 2.9 becomes 2 at the head of the frame and 7.5 becomes 7 in the
        // low value byte. Rounding would give 3 and 8.
        QCOMPARE(int(frame[0]), 2);
        QCOMPARE(int(frame[5]), 7);
        QVERIFY(f.messages.shown.empty());

        // In the short acknowledgement the new address is the fourth byte, 07. The boxes must then
        // show the whole number that went out, not the 7.5 that was typed.
        f.com1.write({0x02, 0x06, 0x01, 0x07, 0xA1, 0xCF});
        QTRY_COMPARE(f.text("txtSetID_0"), QString("7"));
        QCOMPARE(f.text("txtStationID"), QString("7"));
    }

    // A reply that cannot be trusted, or is not a sensor's answer, writes no address; the
    // bytes still show and count.
    void brokenAddressRepliesChangeNoBox_data() {
        QTest::addColumn<bool>("read");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("read, CRC broken") << true << QByteArray::fromHex("05030200058988");
        QTest::newRow("read, other function") << true << QByteArray::fromHex("050402000588F3");
        QTest::newRow("read, from address 0") << true << QByteArray::fromHex("00030200008584");
        QTest::newRow("read, from address 248") << true << QByteArray::fromHex("F8030200F825D2");
        QTest::newRow("read, two registers") << true << QByteArray::fromHex("05030400050000AFF2");
        QTest::newRow("change, CRC broken") << false << QByteArray::fromHex("01060107A1CE");
    }

    void brokenAddressRepliesChangeNoBox() {
        QFETCH(bool, read);
        QFETCH(QByteArray, reply);
        WindowFixture f;
        f.setText("txtSetID_1", "7");
        f.click(read ? "cmdReadAdd" : "cmdChangeID");
        // Takes the request off the line first; both kinds are eight bytes long. A reply written
        // before the request went out would not be awaited.
        f.com1.read(8);
        f.com1.write({reply.begin(), reply.end()});
        // Despite its name this label counts good replies too: the accepted echo below also brings
        // it to 1. Waiting for it proves that the reply has been handled, so the unchanged boxes
        // that follow are a result and not merely early.
        QTRY_COMPARE(f.text("lblErrCounter"), QString("1"));
        QCOMPARE(f.text("txtState"), " " + QString(Hex(reply)));
        QCOMPARE(f.text("txtSetID_0"), QString("1"));
        QCOMPARE(f.text("txtStationID"), QString("1"));
    }

    // The standard MODBUS echo of the write completes after the threshold of 6, at the
    // request's deadline: the new address is read from its index 5. The echo comes in pieces
    // of two bytes well apart, so that its last two arrive after the receive handler has
    // taken the first six, however busy the machine.
    void changeAcknowledgedByTheStandardEcho() {
        pmsim::SensorConfig sensor = testing_support::StandardSensor();
        sensor.echoAddressChange = true;
        pmsim::LineConfig line;
        line.faults.splitPieces = 4;
        line.faults.splitGap = std::chrono::milliseconds(50);
        SimWindowFixture f(sensor, line);
        // Four pieces have three gaps of 50 ms, so the last bytes come about 150 ms after the
        // first. The deadline must lie beyond that, or the echo would be judged while incomplete;
        // 300 ms leaves twice the time.
        f.tracker().setTimeoutMs(300);
        f.setText("txtSetID_1", "9");
        f.click("cmdChangeID");
        QTRY_COMPARE(f.text("txtStationID"), QString("9"));
        QCOMPARE(f.text("txtSetID_0"), QString("9"));
        QCOMPARE(f.text("txtState"), QString(" 01 06 0B 00 00 09 4B E8"));
        QCOMPARE(f.text("lblErrCounter"), QString("1"));
    }

    // The two range messages differ by the closing exclamation mark, so a row also tells which
    // check refused it. Rows with two bad boxes fix the order: an empty current address is
    // reported before "abc", and a current 0 before a new 300.
    void refusedChangesSendNothingAndChangeNothing_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("message");
        const QString zero = "请指定正确的设备地址，正确值范围为1-250";
        const QString high = "请指定正确的设备地址，正确值范围为1-250!";
        QTest::newRow("no current address") << ""
                                            << "abc"
                                            << "你输入的原设备地址格式有误!";
        QTest::newRow("no new address") << "5"
                                        << ""
                                        << "你输入的目标设备地址格式有误!";
        QTest::newRow("current 0.7 is 0") << "0.7"
                                          << "5" << zero;
        QTest::newRow("new 0") << "1"
                               << "0" << zero;
        QTest::newRow("current 0 before new 300") << "0"
                                                  << "300" << zero;
        QTest::newRow("new 251") << "1"
                                 << "251" << high;
        QTest::newRow("current 300 needs two bytes") << "300"
                                                     << "3" << zero;
        QTest::newRow("current -1") << "-1"
                                    << "3" << zero;
        QTest::newRow("new -3") << "1"
                                << "-3" << zero;
    }

    void refusedChangesSendNothingAndChangeNothing() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, message);
        WindowFixture f;
        f.click("comDoOnce");  // a measurement in flight: its state must survive
        // No reply is written, so the measurement stays pending and its command text, reply kind,
        // threshold of 13 and yellow image are there to be overwritten by mistake.
        f.com1.read(9);
        f.get<widgets::HexBox>("txtState")->setPlainText(" 42");
        f.setText("txtSetID_0", current);
        f.setText("txtSetID_1", next);
        f.click("cmdChangeID");
        // Comparing the whole list also proves that the user sees one message and not one per bad
        // box.
        QCOMPARE(f.messages.texts(), QStringList{message});
        QCOMPARE(f.text("txtCommand"), QString("01 03 00 00 00 04 44 09 00 "));
        QCOMPARE(f.text("txtState"), QString(" 42"));
        QCOMPARE(f.state().ReplyKind, modbus::ReplyKind::Measurement);
        QCOMPARE(f.port().RThreshold(), 13);
        QCOMPARE(f.front(), StatusImage::ImgYellow);
        QVERIFY(f.com1.drain().isEmpty());
    }

    void changeReadBackAndMeasureAgainstTheSimulator() {
        SimWindowFixture f(testing_support::StandardSensor());
        f.setText("txtSetID_1", "9");
        f.click("cmdChangeID");
        QTRY_COMPARE(f.text("txtStationID"), QString("9"));
        QCOMPARE(f.text("txtSetID_0"), QString("9"));
        // Puts the old address back into both boxes, so that the 9 awaited next can come from the
        // sensor's reply alone and not from the change before it.
        f.setText("txtSetID_0", "1");
        f.setText("txtStationID", "1");
        f.click("cmdReadAdd");
        QTRY_COMPARE(f.text("txtStationID"), QString("9"));
        QCOMPARE(f.text("txtSetID_0"), QString("9"));
        // Both address requests were counted beside their replies: the next press sends.
        QCOMPARE(f.text("lblCounter"), QString("2"));
        QCOMPARE(f.text("lblErrCounter"), QString("2"));
        f.click("comDoOnce");
        // Two address requests and one measurement make three. The simulator would not answer at
        // address 1 any more, so the values that follow show that the measurement went to 9.
        QTRY_COMPARE(f.server.stats().requests, 3u);
        QTRY_COMPARE(f.text("txtValue_0"), testing_support::kStandardTexts[0]);
        QCOMPARE(f.text("txtValue_3"), testing_support::kStandardTexts[3]);
        QCOMPARE(f.text("txtCommand").left(3), QString("09 "));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so moc's output has to be included after it;
// without that the class's meta-object would be undefined.
QTEST_MAIN(AddressTest)
#include "address_test.moc"
