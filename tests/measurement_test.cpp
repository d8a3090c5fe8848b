// "单次" and the receive handler on the real window, with the test as the sensor on the far
// end of a pseudo-terminal.
#include <QLocale>

#include <QSignalSpy>

#include "form/judged_reply.h"
#include "modbus/crc16.h"
#include "modbus/request_frames.h"
#include "support/window_fixture.h"

using form::StatusImage;
using testing_support::Hex;
using testing_support::WindowFixture;

namespace {

// Station 1, function 3, eight data bytes, then the registers 007B, 00C8, 010E and 0258, which are
// 123, 200, 270 and 600 tenths and appear as 12.3, 20, 27 and 60. DF A5 is the CRC 0xA5DF with its
// low half first. Changing a byte before the CRC means working out the last two again.
const std::vector<std::uint8_t> kWorkedReply = {0x01, 0x03, 0x08, 0x00, 0x7B, 0x00, 0xC8,
                                                0x01, 0x0E, 0x02, 0x58, 0xDF, 0xA5};

// A value as the window shows it: with the user's decimal separator.
QString Shown(QString value) {
    // A text without a point, such as "20", passes unchanged, so whole lists of expected values
    // can go through here.
    return value.replace('.', QLocale::system().decimalPoint());
}

// The four MODBUS fields of a row: station, function, start register, register count.
void FieldColumns() {
    // Rows are filled in the order in which columns are added, so a data function calls this first
    // and adds its own columns after these four. The names must match those fetched in SetFields,
    // since QFETCH looks a column up by name and type.
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("fun");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("length");
}

// Writes the row's four fields into the window.
void SetFields(WindowFixture& f) {
    // QFETCH reads the row now running, so this works only when called from a test whose data
    // function has called FieldColumns. The texts go in as they are, bad ones included, because
    // the window has to judge them.
    QFETCH(QString, station);
    QFETCH(QString, fun);
    QFETCH(QString, start);
    QFETCH(QString, length);
    f.setText("txtStationID", station);
    f.setText("txtFunID", fun);
    f.setText("txtStartID", start);
    f.setText("txtDataLength", length);
}

// The texts come in register order 0 to 3, so that one comparison covers the boxes that must
// change and those that must stay.
QStringList Values(const WindowFixture& f) {
    return {f.text("txtValue_0"), f.text("txtValue_1"), f.text("txtValue_2"), f.text("txtValue_3")};
}

}  // namespace

// Qt Test runs the private slots one by one, and a slot with a _data partner once for each row of
// it. Slots that need the window build their own WindowFixture, so counters, fields and port start
// afresh. judgedValuesReachTheModel works on a bare FormModel instead. In the window tests the
// button comDoOnce sends a request, f.com1 is the sensor's end of the line, lblCounter counts
// requests written, and lblErrCounter counts receive events, not errors.
class MeasurementTest : public QObject {
    Q_OBJECT

  private slots:
    // What a judged reply gives the form's model, without a widget: a good reply renews the
    // boxes of its registers, fresh, and leaves the others as they were; an untrusted one
    // renews nothing. One reply is one change for the boxes that follow the model.
    void judgedValuesReachTheModel_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<int>>("renewed");
        // Generic, so that it takes the built frames as well as a plain vector. The QByteArray
        // copies the bytes, so it may outlive a temporary frame.
        const auto frame = [](const auto& bytes) {
            return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                              static_cast<qsizetype>(bytes.size()));
        };
        const QByteArray all = frame(modbus::BuildMeasurementFrame(1, 3, 0, 4));
        QTest::newRow("four registers")
            << all << QByteArray::fromHex("010308007B00C8010E0258DFA5") << QList<int>{0, 1, 2, 3};
        // The same reply with its last byte A4 in place of A5. Station, function, length and data
        // are all good, so the CRC alone must keep the values out.
        QTest::newRow("a broken CRC")
            << all << QByteArray::fromHex("010308007B00C8010E0258DFA4") << QList<int>{};
        std::vector<std::uint8_t> fromTwo = {0x01, 0x03, 0x04, 0x01, 0x0E, 0x02, 0x58};
        // The second argument is the index of the last byte covered, not a length: seven bytes
        // give 6.
        const modbus::CrcBytes crc = modbus::Crc16(fromTwo, static_cast<int>(fromTwo.size()) - 1);
        // HiByte goes on the wire first and is the low half of the 16-bit CRC, as in the worked
        // reply, where 0xA5DF is sent as DF A5. Pushing the two the other way round would make
        // this a broken reply.
        fromTwo.push_back(crc.HiByte);
        fromTwo.push_back(crc.LoByte);
        // The reply carries 010E and 0258, so box 2 must get 27 and box 3 must get 60, the same
        // texts these boxes get from the reply with four registers.
        QTest::newRow("two registers from 2") << frame(modbus::BuildMeasurementFrame(1, 3, 2, 2))
                                              << frame(fromTwo) << QList<int>{2, 3};
    }

    void judgedValuesReachTheModel() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QFETCH(QList<int>, renewed);
        form::FormModel model;
        for (int box = 0; box < modbus::kValueBoxes; ++box) {
            // Each box starts with a text that no reply here gives, and stale. A box that is
            // renewed then differs in both text and freshness, and one wrongly touched is noticed
            // too.
            model.renewValue(box, "7");
            model.markStale(box);
        }
        // The preparation is finished before the spy exists, so the count below holds only the
        // changes that the judged reply makes.
        model.valuesDone();
        QSignalSpy changed(&model, &form::FormModel::valuesChanged);

        // QByteArray holds char, which may be signed. The conversion to std::uint8_t wraps modulo
        // 256, so a byte such as 0xDF keeps its value.
        const auto bytes = [](const QByteArray& a) {
            return std::vector<std::uint8_t>(a.begin(), a.end());
        };
        form::ShowJudgedReply(
            model,
            modbus::JudgeExchange(bytes(request), modbus::ReplyKind::Measurement, bytes(reply)));
        const QStringList texts = {"12.3", "20", "27", "60"};
        // The signal's argument has bit n set for box n: four renewed boxes give 1 + 2 + 4 + 8 =
        // 15, boxes 2 and 3 give 4 + 8 = 12.
        int mask = 0;
        for (int box = 0; box < modbus::kValueBoxes; ++box) {
            const bool renew = renewed.contains(box);
            mask |= renew ? 1 << box : 0;
            QCOMPARE(model.value(box).fresh, renew);
            if (!renew)
                QCOMPARE(model.value(box).text, QString("7"));
            else if (box != 0)  // the one with a decimal point, which is the locale's
                QCOMPARE(model.value(box).text, texts[box]);
        }
        // A refused reply must not signal at all, not even with an empty mask. The argument is
        // read only when a signal is expected, because an empty spy has no first entry.
        QCOMPARE(changed.count(), renewed.isEmpty() ? 0 : 1);
        if (!renewed.isEmpty())
            QCOMPARE(changed[0][0].toInt(), mask);
    }

    void workedExampleOnTheWire() {
        WindowFixture f;
        f.click("comDoOnce");
        // Nine bytes: the eight of the MODBUS request, with its CRC 44 09, and one zero after
        // them. Reading fewer would leave the zero in the line for the next read.
        QCOMPARE(Hex(f.com1.read(9)), QByteArray("01 03 00 00 00 04 44 09 00"));
        QCOMPARE(f.text("txtCommand"), QString("01 03 00 00 00 04 44 09 00 "));
        // Three bytes before the data, two for each of four registers and two of CRC make 3 + 8 +
        // 2 = 13. The port holds its receive event back until that many bytes are there.
        QCOMPARE(f.port().RThreshold(), 13);
        QCOMPARE(f.state().ReplyLength, 13);
        QCOMPARE(f.state().ReplyKind, modbus::ReplyKind::Measurement);
        QCOMPARE(f.state().HiByte, 0x44);
        QCOMPARE(f.state().LoByte, 0x09);
        QCOMPARE(f.text("lblCounter"), QString("1"));
        // The yellow disc stands while the reply is awaited. It is checked before the sensor
        // writes, since the reply replaces it.
        QCOMPARE(f.front(), StatusImage::ImgYellow);

        f.com1.write(kWorkedReply);
        // The reply comes in through the event loop, so this has to wait. Once the event is
        // counted, the plain comparisons below look at its results.
        QTRY_COMPARE(f.text("lblErrCounter"), QString("1"));
        QCOMPARE(Values(f), (QStringList{Shown("12.3"), "20", "27", "60"}));
        QCOMPARE(f.text("txtState"), QString(" 01 03 08 00 7B 00 C8 01 0E 02 58 DF A5"));
        // Three characters for each of 13 bytes, a blank and two digits: the blank stands in
        // front, so there is none at the end.
        QCOMPARE(f.text("txtState").size(), 39);
        QCOMPARE(f.front(), StatusImage::imgConnected);
        QCOMPARE(f.edit("txtValue_0")->palette().color(QPalette::Text), QColor(Qt::black));
    }

    void aReplyInPiecesIsHeldUntilComplete() {
        WindowFixture f;
        f.click("comDoOnce");
        f.com1.read(9);
        // Seven bytes reach into the second register but stay below the threshold of 13, so no
        // event may come from them.
        f.com1.write({kWorkedReply.begin(), kWorkedReply.begin() + 7});
        // The pause gives an event raised too early the time to show. Without it the two checks
        // below could pass simply because nothing had been handled yet.
        f.com1.drain(std::chrono::milliseconds(100));
        QCOMPARE(f.text("lblErrCounter"), QString("0"));
        QCOMPARE(f.front(), StatusImage::ImgYellow);
        // The other six bytes bring the total to 13. The counter must then stand at 1, one event
        // for both pieces.
        f.com1.write({kWorkedReply.begin() + 7, kWorkedReply.end()});
        QTRY_COMPARE(f.text("txtValue_3"), QString("60"));
        QCOMPARE(f.text("lblErrCounter"), QString("1"));
    }

    void extraBytesAreShownAndDecodingStopsAtTheByteCount() {
        WindowFixture f;
        f.click("comDoOnce");
        f.com1.read(9);
        std::vector<std::uint8_t> longer = kWorkedReply;
        // The reply grows to 15 bytes. The byte count 8 still ends the data at the eleventh byte
        // and the CRC at the thirteenth, so 11 22 belongs to neither.
        longer.insert(longer.end(), {0x11, 0x22});
        f.com1.write(longer);
        QTRY_COMPARE(f.text("txtState"), QString(" 01 03 08 00 7B 00 C8 01 0E 02 58 DF A5 11 22"));
        QCOMPARE(Values(f), (QStringList{"12.3", "20", "27", "60"}));
    }

    // Register r goes into txtValue(r), black: the request's start register decides, not
    // the text of txtStartID when the reply arrives.
    void eachRegisterGoesIntoItsOwnBox_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("black");  // the boxes with black text, as digits
        // fromHex skips the blanks, which only set off the head, the byte count, the data and the
        // CRC for the reader.
        QTest::newRow("start 0, four")
            << "0"
            << "4" << QByteArray::fromHex("0103 08 007B00C8010E0258 DFA5")
            << QStringList{"12.3", "20", "27", "60"} << "0123";
        // 007B is the first register in the reply, yet it belongs to register 1, so 12.3 must
        // stand in the second box. The outer boxes keep their "0" and their old colour.
        QTest::newRow("start 1, two: PM10 and temperature")
            << "1"
            << "2" << QByteArray::fromHex("0103 04 007B00C8 8BBC")
            << QStringList{"0", "12.3", "20", "0"} << "12";
        // The request covers registers 2 to 5. The first two values of the reply go into boxes 2
        // and 3, and those of registers 4 and 5 have no box and must be dropped without touching
        // another one.
        QTest::newRow("start 2, four: two of them shown")
            << "2"
            << "4" << QByteArray::fromHex("0103 08 007B00C8010E0258 DFA5")
            << QStringList{"0", "0", "12.3", "20"} << "23";
        QTest::newRow("start 3, one: humidity") << "3"
                                                << "1" << QByteArray::fromHex("0103 02 007B F867")
                                                << QStringList{"0", "0", "0", "12.3"} << "3";
        // A good reply that no box shows. It still counts as an event and still turns the disc to
        // imgConnected.
        QTest::newRow("start 4, one: no box") << "4"
                                              << "1" << QByteArray::fromHex("0103 02 007B F867")
                                              << QStringList{"0", "0", "0", "0"} << "";
    }

    void eachRegisterGoesIntoItsOwnBox() {
        QFETCH(QString, start);
        QFETCH(QString, count);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, values);
        QFETCH(QString, black);
        WindowFixture f;
        for (QLineEdit* box : {f.edit("txtValue_0"), f.edit("txtValue_1"), f.edit("txtValue_2"),
                               f.edit("txtValue_3")}) {
            // The boxes start red, so black text afterwards proves that the reply set the colour.
            // The palette is changed in a copy and set again because palette() gives read-only
            // access.
            QPalette red = box->palette();
            red.setColor(QPalette::Text, Qt::red);
            box->setPalette(red);
        }
        f.setText("txtStartID", start);
        f.setText("txtDataLength", count);
        f.click("comDoOnce");
        f.com1.read(9);
        f.setText("txtStartID", "0");  // read no more once the request is out
        f.com1.write({reply.begin(), reply.end()});
        // The wait is on the event counter and not on a value, because in the last row no value
        // changes.
        QTRY_COMPARE(f.text("lblErrCounter"), QString("1"));
        for (QString& v : values)
            v = Shown(v);
        QCOMPARE(Values(f), values);
        for (int box = 0; box < 4; ++box) {
            const QColor colour = f.edit(qPrintable(QString("txtValue_%1").arg(box)))
                                      ->palette()
                                      .color(QPalette::Text);
            // Tested both ways: a listed box must be black, and one not listed must still be red.
            QCOMPARE(colour == Qt::black, black.contains(QString::number(box)));
        }
        QCOMPARE(f.front(), StatusImage::imgConnected);
    }

    // Rows with two bad fields fix the order of the tests, since the user gets one message for the
    // first fault found. The device address is tested as a number before the function code, and
    // the register count before the start register. Once all are numbers, the count's range 1 to 9
    // comes before the byte range of the others.
    void fieldsThatAreRefused_data() {
        FieldColumns();
        QTest::addColumn<QString>("message");
        const QString range = "你输入的数据长度格式有误,正确的值应该为1-9!";
        QTest::newRow("no device address") << ""
                                           << "x"
                                           << "0"
                                           << "4"
                                           << "你输入的设备地址格式有误!";
        QTest::newRow("function code 3x") << "1"
                                          << "3x"
                                          << "0"
                                          << "4"
                                          << "你输入的功能码格式有误!";
        QTest::newRow("count tested before start") << "1"
                                                   << "3"
                                                   << "a"
                                                   << "b"
                                                   << "你输入的数据长度格式有误!";
        // It looks like a 1 to the user, but the number parser takes ASCII digits only, as the
        // FieldNumber test of the parser also shows.
        QTest::newRow("full-width digit") << QString::fromUtf8("１") << "3"
                                          << "0"
                                          << "4"
                                          << "你输入的设备地址格式有误!";
        QTest::newRow("start register a") << "1"
                                          << "3"
                                          << "a"
                                          << "4"
                                          << "你输入的起始地址格式有误!";
        QTest::newRow("count 10") << "1"
                                  << "3"
                                  << "0"
                                  << "10" << range;
        QTest::newRow("count 0") << "1"
                                 << "3"
                                 << "0"
                                 << "0" << range;
        QTest::newRow("count -3") << "1"
                                  << "3"
                                  << "0"
                                  << "-3" << range;
        // The count is cut to its integer part, so 0.9 becomes 0 and falls below the range.
        // Rounding would have let it through as 1.
        QTest::newRow("count 0.9") << "1"
                                   << "3"
                                   << "0"
                                   << "0.9" << range;
        // Each of the other three travels in one byte, tested after the register count in
        // this order.
        const QString address = "你输入的设备地址格式有误,正确的值应该为0-255!";
        const QString function = "你输入的功能码格式有误,正确的值应该为0-255!";
        const QString start = "你输入的起始地址格式有误,正确的值应该为0-255!";
        QTest::newRow("address 256") << "256"
                                     << "3"
                                     << "0"
                                     << "4" << address;
        QTest::newRow("address -1") << "-1"
                                    << "3"
                                    << "0"
                                    << "4" << address;
        QTest::newRow("address 300 before function 300") << "300"
                                                         << "300"
                                                         << "0"
                                                         << "4" << address;
        QTest::newRow("function 300") << "1"
                                      << "300"
                                      << "0"
                                      << "4" << function;
        // The function code is rounded half to even, and 255.5 lies between 255 and the even 256,
        // which no longer fits into one byte. An address of 255.9 is cut to 255 and accepted, so
        // the limit has to be tested after the conversion.
        QTest::newRow("function 255.5 rounds to 256") << "1"
                                                      << "255.5"
                                                      << "0"
                                                      << "4" << function;
        QTest::newRow("function -1 before start 256") << "1"
                                                      << "-1"
                                                      << "256"
                                                      << "4" << function;
        QTest::newRow("start 256") << "1"
                                   << "3"
                                   << "256"
                                   << "4" << start;
        QTest::newRow("start 99999") << "1"
                                     << "3"
                                     << "99999"
                                     << "4" << start;
        // Both fields are out of range, and the message must be the one about the count.
        QTest::newRow("count 10 before address 300") << "300"
                                                     << "3"
                                                     << "0"
                                                     << "10" << range;
    }

    void fieldsThatAreRefused() {
        QFETCH(QString, message);
        WindowFixture f;
        // Without this finished exchange the checks below would compare empty fields and zero
        // counters, and could not tell a kept display from a cleared one.
        f.click("comDoOnce");  // a previous frame and reply in view
        f.com1.read(9);
        f.com1.write(kWorkedReply);
        QTRY_COMPARE(f.text("lblErrCounter"), QString("1"));
        SetFields(f);
        f.click("comDoOnce");
        // The whole list is compared, so a second message for a second bad field would fail here.
        QCOMPARE(f.messages.texts(), QStringList{message});
        QCOMPARE(f.text("lblCounter"), QString("1"));
        QCOMPARE(f.text("txtCommand"), QString("01 03 00 00 00 04 44 09 00 "));
        QVERIFY(!f.text("txtState").isEmpty());
        QCOMPARE(f.front(), StatusImage::imgConnected);
        // The refused request must leave nothing on the wire, not even the start of a frame.
        QVERIFY(f.com1.drain().isEmpty());
    }

    // Address, start register and count lose their fraction, while the function code is rounded
    // half to even. The threshold follows from the converted count as 5 + 2 * count, so "9.8"
    // gives 9 registers and 23 bytes, and a count of 1 gives 7.
    void fieldConversionsIntoFrameBytes_data() {
        FieldColumns();
        QTest::addColumn<QByteArray>("frameStart");
        QTest::addColumn<int>("threshold");
        QTest::newRow("count 9.8 is 9") << "1"
                                        << "3"
                                        << "0"
                                        << "9.8" << QByteArray("01 03 00 00 00 09") << 23;
        QTest::newRow("function 3.5 rounds to 4") << "1"
                                                  << "3.5"
                                                  << "0"
                                                  << "4" << QByteArray("01 04 00 00 00 04") << 13;
        // Together with 3.5, which gives 4, this tells half to even from rounding halves up, which
        // would give 3 here.
        QTest::newRow("function 2.5 rounds to 2") << "1"
                                                  << "2.5"
                                                  << "0"
                                                  << "4" << QByteArray("01 02 00 00 00 04") << 13;
        QTest::newRow("address 255.9 is 255") << "255.9"
                                              << "3"
                                              << "0"
                                              << "4" << QByteArray("FF 03 00 00 00 04") << 13;
        QTest::newRow("function 254.5 rounds to 254")
            << "1"
            << "254.5"
            << "0"
            << "4" << QByteArray("01 FE 00 00 00 04") << 13;
        QTest::newRow("start 255.9 is 255") << "1"
                                            << "3"
                                            << "255.9"
                                            << "1" << QByteArray("01 03 00 FF 00 01") << 7;
        // The blanks are ignored and 2.7 is cut to 2, the sign is accepted, and 1e0 is 1, so the
        // frame begins 02 03 00 01.
        QTest::newRow("blanks, sign and exponent") << " 2.7 "
                                                   << "+3"
                                                   << "1e0"
                                                   << "4" << QByteArray("02 03 00 01 00 04") << 13;
        // Neither the length of a text nor its leading zeros may matter: the fields give 7 and 2.
        QTest::newRow("a long text") << QString(40, QLatin1Char(' ')) + "7"
                                     << "3"
                                     << "0000000000000000000000000000000000000002"
                                     << "4" << QByteArray("07 03 00 02 00 04") << 13;
    }

    void fieldConversionsIntoFrameBytes() {
        QFETCH(QByteArray, frameStart);
        QFETCH(int, threshold);
        WindowFixture f;
        SetFields(f);
        f.click("comDoOnce");
        const QByteArray frame = f.com1.read(9);
        QCOMPARE(frame.size(), 9);
        // The first six bytes carry the four fields. The two CRC bytes after them are left to the
        // CRC tests, and the ninth must be the zero.
        QCOMPARE(Hex(frame.left(6)), frameStart);
        QCOMPARE(frame[8], '\0');
        QCOMPARE(f.port().RThreshold(), threshold);
        QVERIFY(f.messages.shown.empty());
    }

    // A request counted is a request written: a count of events above the requests holds
    // nothing back.
    void moreEventsThanRequestsHoldNothingBack() {
        WindowFixture f;
        // The counters are set so that events are already ahead, 5 against 3. After the click they
        // stand at 5 and 4, and the request must go out all the same.
        f.window->model().setReceiveCount(5);
        f.window->model().setRequestCount(3);
        // Old text in the box, so that its clearing by the new request can be seen.
        f.get<widgets::HexBox>("txtState")->setPlainText(" 01");
        f.click("comDoOnce");
        QCOMPARE(f.text("lblCounter"), QString("4"));
        QCOMPARE(f.text("txtState"), QString());
        QCOMPARE(f.front(), StatusImage::ImgYellow);
        QCOMPARE(f.com1.read(9).size(), 9);
        QCOMPARE(f.text("lblErrCounter"), QString("5"));
    }

    void closedPortIsReported() {
        WindowFixture f;
        f.click("comDoOnce");
        f.com1.read(9);
        // This leaves the port closed, so the next request cannot be written.
        f.click("Command1");
        // A different station, so that a frame shown without having been sent would begin with 02
        // and be caught by the last check.
        f.setText("txtStationID", "2");
        f.click("comDoOnce");
        QCOMPARE(f.messages.texts(), QStringList{"打开串口出错，请确定串口是否已被占用"});
        QCOMPARE(f.front(), StatusImage::imgNotConnected);
        QVERIFY(!f.state().PortReady);
        QCOMPARE(f.text("lblCounter"), QString("1"));  // a request not written is not counted
        QCOMPARE(f.tracker().requestNumber(), std::uint64_t(1));
        QCOMPARE(f.text("txtCommand"), QString("01 03 00 00 00 04 44 09 00 "));
    }

    void twoRequestsShowOnlyTheSecondFrame() {
        WindowFixture f;
        f.click("comDoOnce");
        // No reply comes in between: the second request must go out without waiting for one. On
        // the wire both frames stand whole and in order, while txtCommand keeps just the later
        // one.
        f.setText("txtStationID", "2");
        f.click("comDoOnce");
        QCOMPARE(f.text("txtCommand"), QString("02 03 00 00 00 04 44 3A 00 "));
        QCOMPARE(Hex(f.com1.read(18)),
                 QByteArray("01 03 00 00 00 04 44 09 00 02 03 00 00 00 04 44 3A 00"));
    }

    // The hang-up's event is no reply: it counts nothing and decodes nothing.
    void aHangUpCountsNoEvent() {
        WindowFixture f;
        bool hungUp = false;
        QObject::connect(&f.tracker(), &exchange::ExchangeTracker::finished,
                         [&](const exchange::Exchange& e) {
                             hungUp = hungUp || e.kind == exchange::EntryKind::HangUp;
                         });
        f.click("comDoOnce");
        f.com1.read(9);
        f.com1.hangUp();
        // Waits until the tracker has finished its entry for the hang-up. The checks below expect
        // nothing to have changed, so made any earlier they would pass without testing anything.
        QTRY_VERIFY(hungUp);
        QCOMPARE(f.text("lblErrCounter"), QString("0"));
        QCOMPARE(f.text("txtState"), QString());
        QCOMPARE(Values(f), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(f.front(), StatusImage::ImgYellow);
        QVERIFY(!f.port().PortOpen());
        // The message names the device and the cause below the usual text, so the reason for the
        // hang-up must be kept until this request.
        f.click("comDoOnce");  // the next request finds the port closed, and says why
        QCOMPARE(f.messages.texts(),
                 QStringList{"打开串口出错，请确定串口是否已被占用\n" + f.com1.devicePath() +
                             " 线路已挂断（适配器被拔出）"});
    }

    void bytesBeforeAnyRequestAreShownAndNotDecoded() {
        WindowFixture f;
        f.com1.write(kWorkedReply);  // threshold 1 since start-up
        QTRY_VERIFY(!f.text("txtState").isEmpty());
        QCOMPARE(f.text("txtState"), QString(" 01 03 08 00 7B 00 C8 01 0E 02 58 DF A5"));
        // The bytes are a perfect reply, but the registers they belong to are known from a
        // request, and there is none. The boxes therefore keep their "0".
        QCOMPARE(Values(f), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(f.front(), StatusImage::imgConnected);
    }

    // A reply shorter than its byte count cannot be checked: no value is shown from it, the
    // yellow disc stays, and at its deadline txtState shows every byte that came.
    void aShortReplyShowsNoValueAndItsBytesAtTheDeadline() {
        WindowFixture f;
        // Shortened so that the deadline falls well within the time QTRY_COMPARE waits by default.
        f.tracker().setTimeoutMs(300);
        // Two registers make 3 + 4 + 2 = 9 bytes. The six and the three bytes written below reach
        // that number exactly, so the event comes although the byte count 08 calls for 13.
        f.setText("txtDataLength", "2");  // threshold 9
        f.click("comDoOnce");
        f.com1.read(9);
        // Announces four registers and carries three; the fourth has no bytes.
        f.com1.write({0x01, 0x03, 0x08, 0x00, 0x7B, 0x00});
        f.com1.drain(std::chrono::milliseconds(50));
        f.com1.write({0xC8, 0x01, 0x0E});
        QTRY_COMPARE(f.text("lblErrCounter"), QString("1"));
        QCOMPARE(f.text("txtState"), QString(" 01 03 08 00 7B 00 C8 01 0E"));
        QCOMPARE(Values(f), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(f.front(), StatusImage::ImgYellow);
        // After the event the count starts anew, and one byte is far from nine. It must still
        // appear in txtState, with the counter left at 1.
        f.com1.write({0x02});  // below the threshold: no event
        QTRY_COMPARE(f.text("txtState"), QString(" 01 03 08 00 7B 00 C8 01 0E 02"));
        QCOMPARE(f.text("lblErrCounter"), QString("1"));
        QCOMPARE(Values(f), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(f.front(), StatusImage::ImgYellow);
    }
};

// QTEST_MAIN creates the application object before the test object, which the widgets need. The
// .moc file comes after the class because its code uses the full definition.
QTEST_MAIN(MeasurementTest)
#include "measurement_test.moc"
