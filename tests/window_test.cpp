// The window as start-up leaves it: controls, places, texts, colours, fonts, tab order.
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QTest>

#include <QStyleHints>
#include "app/app_icon.h"
#include "app/caret_blink_timeout.h"
#include "form/poll_timer.h"
#include "support/window_fixture.h"

using app::MainWindow;
using form::StatusImage;
using testing_support::WindowFixture;

namespace {

// Whether the port was open and the window ready to poll when the window was first painted.
class FirstPaint : public QObject {
  public:
    FirstPaint(QWidget& window, WindowFixture& f) : window_(window), f_(f) {
        // A filter on the application sees each event before its receiver does, so the state is
        // taken before anything is drawn. Qt removes the filter when this object is destroyed.
        qApp->installEventFilter(this);
    }
    bool painted = false;
    bool portOpen = false;
    bool portReady = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A paint of a child counts too, since window() gives the top-level widget it belongs to.
        // Once painted is set, later paints leave the record alone; otherwise they would overwrite
        // it after the port has opened.
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            painted = true;
            portOpen = f_.port().PortOpen();
            portReady = f_.state().PortReady;
        }
        // False lets the event go on to its receiver.
        return false;
    }

  private:
    QWidget& window_;
    WindowFixture& f_;
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without it. The tests build a window of their own, so that what one
// changes does not reach the next.
class WindowTest : public QObject {
    Q_OBJECT

  private slots:
    void startUpTexts_data() {
        QTest::addColumn<QString>("text");
        const std::pair<const char*, const char*> texts[] = {
            {"txtStationID", "1"},  {"txtFunID", "3"},       {"txtStartID", "0"},
            {"txtDataLength", "4"}, {"txtTimerSet", "1000"}, {"txtValue_0", "0"},
            {"txtValue_1", "0"},    {"txtValue_2", "0"},     {"txtValue_3", "0"},
            {"lblCounter", "0"},    {"lblErrCounter", "0"},  {"txtCommand", ""},
            {"txtState", ""},       {"txtSetID_0", "1"},     {"txtSetID_1", "1"},
        };
        // The row's name is also the object name by which the test finds the control.
        for (const auto& [name, text] : texts)
            QTest::newRow(name) << text;
    }

    // Each row is named after its control.
    void startUpTexts() {
        QFETCH(QString, text);
        WindowFixture f;
        QCOMPARE(f.text(QTest::currentDataTag()), text);
    }

    // Opened after the first frame, COM1 ends as it does when opened at once; the frame was
    // drawn before the port was looked up.
    void startUpState_data() {
        QTest::addColumn<MainWindow::PortStartUp>("ports");
        QTest::newRow("port opened at once") << MainWindow::PortStartUp::AtOnce;
        QTest::newRow("port opened after the first frame")
            << MainWindow::PortStartUp::AfterFirstFrame;
    }
    void startUpState() {
        QFETCH(MainWindow::PortStartUp, ports);
        WindowFixture f(ports);
        // The checks after this branch are the same for both rows and do not wait, so the port
        // must already be open when the wait for the exposed window returns.
        if (ports == MainWindow::PortStartUp::AfterFirstFrame) {
            QVERIFY(!f.port().PortOpen());
            // Must be in place before show(), or the first paint could pass unseen.
            FirstPaint first(*f.window, f);
            f.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
            QVERIFY(first.painted);
            QVERIFY(!first.portOpen);
            QVERIFY(!first.portReady);
        }
        auto* combo1 = f.get<QComboBox>("Combo1");
        QCOMPARE(combo1->count(), 25);
        // Entry i stands for COM(i + 1), so index 24 is COM25, and the tooltips read below at 0
        // and 2 are those of COM1 and COM3.
        QCOMPARE(combo1->itemText(24), QString("COM25"));
        QCOMPARE(combo1->currentText(), QString("COM1"));
        auto* combo2 = f.get<QComboBox>("Combo2");
        QCOMPARE(combo2->count(), 4);
        const QStringList rates = {"2400", "4800", "9600", "19200"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(combo2->itemText(i), rates[i]);
        QCOMPARE(combo2->currentText(), QString("9600"));

        QCOMPARE(f.state().CommNum, 1);
        QCOMPARE(f.state().CommRate, 9600);
        QVERIFY(f.state().PortReady);
        QVERIFY(f.port().PortOpen());
        // PMTEST_PORTS lists devices separated by colons; the first is COM1.
        QCOMPARE(f.port().devicePath(), f.com1.devicePath());
        // Baud rate, parity, data bits, stop bits.
        QCOMPARE(f.port().Settings(), QString("9600,N,8,1"));
        QCOMPARE(f.port().RThreshold(), 1);
        QCOMPARE(f.port().InputMode(), 1);
        QCOMPARE(f.front(), StatusImage::imgNotConnected);
        QVERIFY(f.messages.shown.empty());
        // On without a period: no ticks.
        QVERIFY(f.window->Timer2().enabled());
        QVERIFY(!f.window->Timer2().ticking());
        // When the list opens, its entries name the devices behind the port numbers.
        combo1->showPopup();
        QVERIFY(combo1->itemData(0, Qt::ToolTipRole).toString().contains(f.com1.devicePath()));
        QVERIFY(combo1->itemData(2, Qt::ToolTipRole)
                    .toString()
                    .contains(WindowFixture::kMissingDevice));
        combo1->hidePopup();
    }

    void startUpWithoutCom1ShowsNoMessageAndLeavesThePortClosed() {
        // No WindowFixture here, since its constructor would give COM1 a working terminal. The
        // only device listed does not exist.
        qputenv("PMTEST_PORTS", WindowFixture::kMissingDevice);
        // Declared before the window, which keeps a pointer to it.
        testing_support::RecordingMessages messages;
        app::MainWindow window(&messages);
        QVERIFY(!window.MSComm1().PortOpen());
        // True although the port is closed: PortReady does not mean that the port is open.
        QVERIFY(window.state().PortReady);
        QVERIFY(messages.shown.empty());
        QCOMPARE(window.statusIndicator().front(), StatusImage::imgNotConnected);
    }

    void layoutInPixelsOfFifteenTwips() {
        WindowFixture f;
        const QWidget& w = *f.window;
        QCOMPARE(w.windowTitle(), QString("TK58R21-PM粉尘传感器PM2.5及PM1.0测试软件"));
        // At 96 pixels an inch, one pixel is 1440 / 96 = 15 twips.
        QCOMPARE(w.size(), QSize(621, 411));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(w.palette().color(QPalette::Window), QColor(224, 224, 224));

        // Texts are compared character by character, trailing blanks included.
        QCOMPARE(f.get<QLabel>("Label2_7")->text(), QString("将地址      修改为  "));
        QCOMPARE(f.get<QLabel>("lblDanWei_0")->text(), QString("ug/m3  值范围:0-999.9"));
        QCOMPARE(f.get<QLabel>("lblDanWei_3")->text(), QString("ug/m3  值范围:0-1999.9"));
        QCOMPARE(f.get<QLabel>("Label8_1")->text(), QString("超始地址"));
        QCOMPARE(f.get<QComboBox>("Combo3")->currentText(), QString("无校验"));
        QCOMPARE(f.get<QLabel>("imgConnected")->toolTip(), QString("数据采集通讯状态指示"));
    }

    void placesInPixels_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("rect");
        struct Place {
            const char* name;
            const char* parent;
            QRect rect;
        };
        // Each rectangle is relative to the parent named beside it: txtStationID at (56, 24) in
        // Frame10, itself at (176, 8), lies at (232, 32) in frmMain. The three status pictures
        // share one spot in Picture2, so the one in front hides the others.
        const Place places[] = {
            {"Frame10", "frmMain", {176, 8, 425, 65}},
            {"Frame12", "frmMain", {176, 88, 425, 57}},
            {"Frame3", "frmMain", {176, 152, 441, 257}},
            {"Frame5", "frmMain", {8, 8, 161, 353}},
            {"txtStationID", "Frame10", {56, 24, 33, 18}},
            {"txtDataLength", "Frame10", {320, 24, 33, 18}},
            {"Picture2", "Frame10", {360, 24, 60, 17}},
            {"imgNotConnected", "Picture2", {24, 0, 15, 16}},
            {"ImgYellow", "Picture2", {24, 0, 16, 16}},
            {"imgConnected", "Picture2", {24, 0, 16, 16}},
            {"txtSetID_0", "Frame12", {56, 24, 29, 18}},
            {"cmdReadAdd", "Frame12", {304, 16, 81, 25}},
            {"txtValue_3", "Frame3", {104, 136, 67, 18}},
            {"cmdStopOnce", "Frame3", {344, 208, 57, 25}},
            {"Combo1", "Frame5", {72, 16, 57, 20}},
            {"txtState", "Frame5", {8, 232, 145, 65}},
            {"lblCounter", "Frame5", {96, 320, 65, 17}},
            {"Label1_3", "Frame5", {8, 408, 137, 17}},
        };
        for (const Place& p : places)
            QTest::newRow(p.name) << p.parent << p.rect;
    }

    // In pixels of fifteen twips; each row is named after its control.
    void placesInPixels() {
        QFETCH(QString, parent);
        QFETCH(QRect, rect);
        WindowFixture f;
        auto* widget = f.get<QWidget>(QTest::currentDataTag());
        // The parent is checked first, since the same rectangle in another frame would be another
        // place.
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), rect);
    }

    void frameCaptions_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("Frame10") << "MODBUS设置";
        QTest::newRow("Frame12") << "设备地址修改操作";
        QTest::newRow("Frame3") << "数据及参数查询";
        QTest::newRow("Frame5") << "串口设置";
    }

    void frameCaptions() {
        QFETCH(QString, title);
        WindowFixture f;
        QCOMPARE(f.get<QGroupBox>(QTest::currentDataTag())->title(), title);
    }

    void unitLabelsAreRedArial_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"lblDanWei_0", "lblDanWei_3", "lblDanWei_4", "lblDanWei_6"})
            QTest::newRow(name) << QString(name);
    }

    void unitLabelsAreRedArial() {
        QFETCH(QString, name);
        WindowFixture f;
        auto* label = f.get<QLabel>(qPrintable(name));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // family() gives the family asked for, so this holds even where Arial is not installed and
        // another font is drawn.
        QCOMPARE(label->font().family(), QString("Arial"));
        // pointSizeF(), because a half point does not fit the integer pointSize().
        QCOMPARE(label->font().pointSizeF(), 10.5);
        QVERIFY(!label->autoFillBackground());  // transparent
    }

    void theModelLabelsAreOutOfSight() {
        WindowFixture f;
        QVERIFY(f.get<QLabel>("Label8_0")->autoFillBackground());
        // Below the lower edge of their frame: clipped away.
        for (const char* name : {"Label1_2", "Label1_3"}) {
            auto* label = f.get<QLabel>(name);
            // A child's position is counted from its parent's top edge, so a top at or past the
            // parent's height leaves nothing to see. Label1_3 starts at 408 in a frame 353 high.
            QVERIFY(label->geometry().top() >= label->parentWidget()->height());
        }
    }

    void tabOrderAndStartFocus() {
        WindowFixture f;
        f.window->show();
        // Exposed is not enough here: without an active window focusWidget() may be null.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        const QStringList order = {
            "txtFunID",   "txtDataLength", "txtStartID",  "txtStationID", "cmdReadAdd",
            "txtSetID_0", "txtSetID_1",    "cmdChangeID", "Combo5",       "Combo4",
            "Combo3",     "txtState",      "txtCommand",  "Combo2",       "cmdCom",
            "Combo1",     "txtValue_1",    "txtValue_0",  "txtTimerSet",  "comDoOnce",
            "cmdOneM",    "cmdStopOnce",   "Command1",    "txtValue_2",   "txtValue_3"};
        QCOMPARE(QApplication::focusWidget()->objectName(), order[0]);
        for (int i = 1; i < order.size(); ++i) {
            // Each Tab goes to the control that the last one reached, so the walk tests the chain
            // link by link: 24 presses for 25 controls. A control that kept Tab for itself would
            // fail at the next name.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
        }
    }

    void statusDiscsAndIcon() {
        WindowFixture f;
        const QImage red = f.get<QLabel>("imgNotConnected")->pixmap().toImage();
        QCOMPARE(red.size(), QSize(16, 16));
        QCOMPARE(red.pixelColor(8, 8), QColor(255, 0, 0));
        // The red disc has a transparent corner, while the green one below has an opaque grey
        // corner; comparing a QColor includes its alpha.
        QCOMPARE(red.pixelColor(0, 0).alpha(), 0);
        const QImage green = f.get<QLabel>("imgConnected")->pixmap().toImage();
        QCOMPARE(green.pixelColor(8, 8), QColor(40, 250, 2));
        QCOMPARE(green.pixelColor(0, 0), QColor(212, 208, 200));
        const QImage yellow = f.get<QLabel>("ImgYellow")->pixmap().toImage();
        QCOMPARE(yellow.pixelColor(8, 8), QColor(250, 238, 2));
        // Off the centre the yellow disc is almost white.
        QCOMPARE(yellow.pixelColor(4, 4), QColor(254, 253, 223));

        const QImage icon = app::AppIconImage();
        QCOMPARE(icon.size(), QSize(32, 32));
        // One byte a pixel, an index into a colour table, hence no more than 256 colours.
        QCOMPARE(icon.format(), QImage::Format_Indexed8);
        QVERIFY(icon.colorCount() <= 256);
    }

    void caretStopsBlinkingWhenLeftAloneAndInputBringsItBack() {
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        // With a flash time of 0 the caret would never blink, and the test would show nothing.
        QVERIFY(flash > 0);
        {
            // The inner block ends this object's life before the last comparison, which checks
            // that its destructor gives back the original flash time.
            app::CaretBlinkTimeout caret(std::chrono::milliseconds(100));
            QLineEdit box;
            box.show();
            // Runs the event loop until the condition holds, or fails after a few seconds; the
            // timeout itself is 100 ms.
            QTRY_VERIFY(!caret.blinking());
            // A flash time of 0 is how Qt is told not to blink, and it applies to the whole
            // application.
            QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
            QTest::keyClick(&box, Qt::Key_A);
            // Checked without waiting: the key press itself must bring the blinking back.
            QVERIFY(caret.blinking());
            QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), flash);
            // The timeout must start anew after input, not work just once.
            QTRY_VERIFY(!caret.blinking());
        }
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), flash);
    }

    // Each list's longest entry fits the text field of the box, in the box's own font.
    void listTextsShowWhole_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("Combo1") << "COM25";
        QTest::newRow("Combo2") << "19200";
        QTest::newRow("Combo3") << "无校验";
        QTest::newRow("Combo4") << "8";
        QTest::newRow("Combo5") << "1";
    }
    void listTextsShowWhole() {
        QFETCH(QString, entry);
        WindowFixture f;
        f.window->show();
        // Shown first, so that the text field has its final size when it is measured.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto* combo = f.get<QComboBox>(QTest::currentDataTag());
        // Makes sure the list really offers this entry; otherwise the width of a text no one can
        // pick would be measured.
        QVERIFY(combo->findText(entry) >= 0);
        // Null unless the combo box is editable, so this also requires that it is.
        const QLineEdit* field = combo->lineEdit();
        QVERIFY(field);
        // A line edit keeps two pixels clear on either side of its text.
        const QMargins margins = field->textMargins();
        // With a field 40 pixels wide and no margins, 40 - 4 = 36 pixels are left for the text.
        const int room = field->contentsRect().width() - margins.left() - margins.right() - 4;
        const int advance = QFontMetrics(field->font()).horizontalAdvance(entry);
        // On failure the message gives the room first, then the width needed.
        QVERIFY2(advance <= room, qPrintable(QString("%1 px for %2 px").arg(room).arg(advance)));
    }

    // Qt's own buttons and dialogs speak Chinese, as the window does, in every locale.
    void qtsOwnDialogsSpeakChinese() {
        // The window must exist first, since QTEST_MAIN by itself loads no translation.
        WindowFixture f;
        // translate() returns the source text when it finds nothing, so a missing translation
        // would show here as "OK".
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QString("确定"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("查找范围："));
        // Real buttons as well, since the direct lookups above do not show which text a dialog
        // ends up using.
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Save);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QString("确定"));
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QString("保存"));
    }

    void resizingMovesNothing() {
        WindowFixture f;
        const QRect before = f.get<QWidget>("cmdStopOnce")->geometry();
        // Much larger than the 621 by 411 of start-up, so that a layout that stretched or moved
        // the button would show.
        f.window->resize(1000, 800);
        QCOMPARE(f.get<QWidget>("cmdStopOnce")->geometry(), before);
    }
};

// Supplies main() with a QApplication. The moc output must be included after it, since a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
