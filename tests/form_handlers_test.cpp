// The handlers of measure/, address/ and port/ against the form's model, without the window:
// the fields are the model's, the port a pseudo-terminal.
#include <QTest>

#include "exchange/exchange_runner.h"
#include "form/address_tool.h"
#include "form/form_binding.h"
#include "form/handler_context.h"
#include "form/measurement.h"
#include "form/polling.h"
#include "form/port_handlers.h"
#include "support/pty_peer.h"
#include "support/recording_messages.h"

using Field = form::FormModel::Field;
using form::StatusImage;

namespace {

// Keeps just the image raised last, so a test checks where the status ended up and not the images
// passed on the way.
struct LastImage : form::StatusIndicator {
    void bringToFront(StatusImage image) override { front = image; }
    StatusImage front = StatusImage::imgNotConnected;
};

// COM1 is the pseudo-terminal; set before the serial control reads the numbering.
struct Line {
    // Members are constructed before this body runs, so com1 already has a device path to put in
    // the variable.
    Line() { qputenv("PMTEST_PORTS", com1.devicePath().toLocal8Bit()); }
    testing_support::PtyPeer com1;
};

// Line is a base class and not a member because bases are constructed before members: PMTEST_PORTS
// is set by the time port is built. On destruction the members go first, so the pseudo-terminal
// outlives the port.
struct Handlers : Line {
    Handlers() {
        runner.setArming(exchange::ExchangeRunner::Arming::Fixed);
        form::FollowPort(model, port);
        model.setPortChoice(0);
        // The choice alone is only model data; Combo2Click applies it. The port stays closed here,
        // so a test that needs the line calls cmdComClick first.
        model.setRateChoice("9600");
        ports.Combo2Click();
    }

    // Texts are matched to fields by position, four at most; a shorter list leaves the remaining
    // fields as they were.
    void setFields(const QStringList& texts) {
        const Field order[] = {Field::StationID, Field::FunID, Field::StartAdd, Field::DataLength};
        for (int i = 0; i < texts.size(); ++i)
            model.setField(order[i], texts[i]);
    }

    // The order of these members matters: runner takes port, context takes runner.tracker(), and
    // the handlers take context, so each must be declared after what it uses.
    serial::SerialPort port;
    form::FormState state;
    form::FormModel model;
    LastImage status;
    testing_support::RecordingMessages messages;
    exchange::ExchangeRunner runner{port};
    widgets::HexBox txtState;
    widgets::HexBox txtCommand;
    form::HandlerContext context{port, state, model, status, messages, runner.tracker(), runner};
    port::PortHandlers ports{context};
    measure::Measurement measurement{context, {&txtState, &txtCommand}};
    measure::Polling polling{context, measurement};
    address::AddressTool address{context, {&txtState, &txtCommand}};
};

QByteArray Hex(const QByteArray& bytes) {
    return bytes.toHex(' ').toUpper();
}

}  // namespace

class FormHandlersTest : public QObject {
    Q_OBJECT

  private slots:
    void theRequestIsBuiltFromTheModelsFields_data() {
        QTest::addColumn<QStringList>("fields");  // address, function, start, count
        QTest::addColumn<QByteArray>("frameStart");
        QTest::newRow("worked example")
            << QStringList{"1", "3", "0", "4"} << QByteArray("01 03 00 00 00 04");
        // The fields convert differently: address 2.7 and count 9.8 lose their fraction and give
        // 02 and 09, while function 3.5 is rounded to 04. Blanks around a number are ignored and
        // 1e0 reads as 1.
        QTest::newRow("converted as the form converts")
            << QStringList{" 2.7 ", "3.5", "1e0", "9.8"} << QByteArray("02 04 00 01 00 09");
    }

    void theRequestIsBuiltFromTheModelsFields() {
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, frameStart);
        Handlers h;
        h.ports.cmdComClick();
        h.setFields(fields);
        h.measurement.comDoOnceClick();
        // The six bytes compared are address, function, then start and count as two bytes each,
        // high byte first.
        QCOMPARE(Hex(h.com1.read(9).left(6)), frameStart);
        QCOMPARE(h.model.requestCount(), 1);
        QVERIFY(h.messages.shown.empty());
    }

    void aFieldOutOfRangeIsRefused_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("message");
        QTest::newRow("function code 3x")
            << QStringList{"1", "3x", "0", "4"} << "你输入的功能码格式有误!";
        // Ten is the first count past the upper limit of 9, as 256 below is the first start past
        // 255. Each row spoils one field only, so the single message expected must come from that
        // field.
        QTest::newRow("count 10") << QStringList{"1", "3", "0", "10"}
                                  << "你输入的数据长度格式有误,正确的值应该为1-9!";
        QTest::newRow("start 256")
            << QStringList{"1", "3", "256", "4"} << "你输入的起始地址格式有误,正确的值应该为0-255!";
    }

    void aFieldOutOfRangeIsRefused() {
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        Handlers h;
        h.ports.cmdComClick();
        h.setFields(fields);
        h.measurement.comDoOnceClick();
        QCOMPARE(h.messages.texts(), QStringList{message});
        QCOMPARE(h.model.requestCount(), 0);
        // A refusal must come before anything is written: the counter stays at 0 and the line
        // stays empty.
        QVERIFY(h.com1.drain().isEmpty());
    }

    void aClosedPortInTheModelSendsNothing() {
        Handlers h;
        // These fields are valid, so the message can only come from the port, which was never
        // opened.
        h.setFields({"1", "3", "0", "4"});
        h.measurement.comDoOnceClick();
        QCOMPARE(h.messages.shown.size(), std::size_t(1));
        QCOMPARE(h.status.front, StatusImage::imgNotConnected);
        QCOMPARE(h.model.requestCount(), 0);
    }

    void pollingReadsItsPeriodAndCountFromTheModel() {
        Handlers h;
        // One below the lower limit of 50, so polling is refused and the timer stays off.
        h.model.setField(Field::TimerSet, "49");
        h.polling.cmdOneMClick();
        QCOMPARE(h.messages.texts(),
                 QStringList{"你输入的定时时长格式有误，应该为数字，值范围为50-60000!"});
        QVERIFY(!h.polling.Timer2().enabled());
        // A tick puts a register count that is no number back to 1, in the model.
        h.model.setField(Field::DataLength, "x");
        // The tick is called directly, since the refused start left no timer running to deliver
        // it.
        h.polling.Timer2Timer();
        QCOMPARE(h.model.field(Field::DataLength), QString("1"));
    }

    void theAddressChangeReadsBothAddressesFromTheModel() {
        Handlers h;
        h.ports.cmdComClick();
        // Zero lies just below the range 1-250 while the new address 5 is valid, so the refusal is
        // due to the current address.
        h.model.setField(Field::CurrentAddress, "0");
        h.model.setField(Field::NewAddress, "5");
        h.address.cmdChangeIDClick();
        QCOMPARE(h.messages.texts(), QStringList{"请指定正确的设备地址，正确值范围为1-250"});
        QVERIFY(h.com1.drain().isEmpty());
        h.model.setField(Field::CurrentAddress, "1");
        h.address.cmdChangeIDClick();
        // The frame goes to the current address, 01, and carries the new one, 5, as its last two
        // bytes here, 00 05.
        QCOMPARE(Hex(h.com1.read(8).left(6)), QByteArray("01 06 0B 00 00 05"));
    }

    void thePortStateFollowsOpenCloseRateAndHangUp() {
        Handlers h;
        // Before the first open the model has no device name but already holds the rate applied by
        // the Handlers constructor.
        QCOMPARE(h.model.port(), (form::FormModel::Port{false, {}, 9600}));
        h.ports.cmdComClick();
        QCOMPARE(h.model.port(), (form::FormModel::Port{true, h.com1.devicePath(), 9600}));
        h.model.setRateChoice("19200");
        h.ports.Combo2Click();
        QCOMPARE(h.model.port(), (form::FormModel::Port{true, h.com1.devicePath(), 19200}));
        h.ports.Command1Click();
        QCOMPARE(h.model.port().open, false);
        // Opened again so that the hang-up meets an open port; otherwise the last check would pass
        // without it.
        h.ports.cmdComClick();
        QVERIFY(h.model.port().open);
        h.com1.hangUp();
        // The hang-up reaches the model through the event loop, so the check is retried while
        // events are processed.
        QTRY_VERIFY(!h.model.port().open);
    }
};

QTEST_MAIN(FormHandlersTest)
#include "form_handlers_test.moc"
