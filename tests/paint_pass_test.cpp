// The window is painted once per exchange: the changes a request and its reply make are
// painted in one pass, polling paints a few frames a second, and what is on screen in the
// end is the window's last state.
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "app/paint_coalescer.h"
#include "app/status_picture.h"
#include "support/sim_window_fixture.h"
#include "widgets/count_painter.h"

using testing_support::SimWindowFixture;

namespace {

// Counts the window's paint passes: the paint events of one repaint of the window arrive
// within one pass of the event loop.
class PaintPasses : public QObject {
  public:
    explicit PaintPasses(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    int passes = 0;
    bool counting = true;  // off while a test grabs the window, which paints it too

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_ && !inPass_ && counting) {
            ++passes;
            inPass_ = true;
            QMetaObject::invokeMethod(
                this, [this] { inPass_ = false; }, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    QWidget& window_;
    bool inPass_ = false;
};

// Counts the paint events of each of the window's widgets, by name.
class PaintsOf : public QObject {
  public:
    explicit PaintsOf(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    int of(const QString& name) const { return counts_.value(name); }
    QString list() const {
        QStringList all;
        for (auto it = counts_.begin(); it != counts_.end(); ++it)
            all << QString("%1 %2").arg(it.key()).arg(it.value());
        return all.join(", ");
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_)
            ++counts_[watched->objectName()];
        return false;
    }

  private:
    QWidget& window_;
    QMap<QString, int> counts_;
};

// What the window shows on screen (the offscreen platform reads its backing store) equals
// what it would paint now.
bool ScreenShowsTheState(QWidget& window, PaintPasses* counter = nullptr) {
    if (counter)
        counter->counting = false;
    const QImage screen =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage now = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (counter)
        counter->counting = true;
    return screen.copy(window.rect()) == now;
}

}  // namespace

class PaintPassTest : public QObject {
    Q_OBJECT

  private slots:
    void oneExchangeIsPaintedInOnePass_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");  // a box the reply writes
        QTest::addColumn<QString>("expected");
        QTest::newRow("measurement") << "comDoOnce"
                                     << "txtValue_0"
                                     << "12.3";
        QTest::newRow("address read") << "cmdReadAdd"
                                      << "txtSetID_0"
                                      << "7";
    }
    void oneExchangeIsPaintedInOnePass() {
        QFETCH(QString, button);
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        pmsim::SensorConfig sensor;
        sensor.address = 7;
        sensor.fixed = pmsim::Measurements{123, 200, 270, 600};
        SimWindowFixture f(sensor);
        f.setText("txtStationID", "7");
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto* painting = f.window->findChild<app::PaintCoalescer*>();
        QVERIFY(painting);
        // The first click moves the focus to the button; the second is counted alone.
        for (int click = 0; click < 2; ++click) {
            f.setText(qPrintable(shown), "");
            QTRY_VERIFY(ScreenShowsTheState(*f.window));
            PaintPasses counter(*f.window);
            // The button's own pressed look is painted at once, before it reports the click.
            QObject::connect(f.get<QPushButton>(qPrintable(button)), &QPushButton::clicked,
                             &counter, [&counter] { counter.passes = 0; });
            f.click(qPrintable(button));
            QTRY_COMPARE(f.text(qPrintable(shown)), expected);
            QTRY_VERIFY(ScreenShowsTheState(*f.window, &counter));
            QVERIFY(!painting->pending());
            if (click == 1)
                QCOMPARE(counter.passes, 1);
        }
    }

    // Before the window is shown nothing is painted and the widgets wait; shown, it shows
    // where the exchanges left them.
    void aWindowShownLateShowsTheLastState() {
        SimWindowFixture f;
        auto* painting = f.window->findChild<app::PaintCoalescer*>();
        QVERIFY(painting);
        for (int i = 1; i <= 2; ++i) {
            f.click("comDoOnce");
            QTRY_COMPARE(f.text("lblErrCounter").toInt(), i);
        }
        QVERIFY(!painting->pending());
        auto* disc = f.window->findChild<app::StatusPicture*>();
        QVERIFY(disc);
        QCOMPARE(disc->front(), form::StatusImage::imgConnected);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(disc->drawnInFront(), form::StatusImage::imgConnected);
        QTRY_VERIFY(ScreenShowsTheState(*f.window));
    }

    void pollingPaintsAFewFramesASecondAndEndsOnTheLastState() {
        SimWindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto* painting = f.window->findChild<app::PaintCoalescer*>();
        PaintPasses counter(*f.window);
        f.setText("txtTimerSet", "50");
        f.click("cmdOneM");
        QTRY_VERIFY_WITH_TIMEOUT(f.text("lblCounter").toInt() >= 30, 10000);
        f.click("cmdStopOnce");
        const int exchanges = f.text("lblCounter").toInt();
        // The reply to the last request may still come, and be painted.
        QTRY_VERIFY(ScreenShowsTheState(*f.window, &counter) && !painting->pending());
        // Every exchange changes the counters and the disc twice; a frame each would be as
        // many passes as exchanges.
        QVERIFY2(
            counter.passes * 2 <= exchanges,
            qPrintable(QString("%1 passes for %2 exchanges").arg(counter.passes).arg(exchanges)));
        QVERIFY(counter.passes >= 2);
    }

    // Polling faster than the frames come, a frame is painted with the reply nearest the end
    // of its interval, in the wake-up that reply made: no wake-up of its own between replies.
    // The coalescer runs on a clock of the test's, in a window of two labels: the request
    // changes one, its reply the other, 31 ms later.
    void aFrameIsPaintedWithTheReplyNearestItsTime_data() {
        QTest::addColumn<int>("period");   // between requests, ms
        QTest::addColumn<int>("painted");  // the reply after the frame that paints the next
        QTest::newRow("every 60 ms: the third, 180 ms after") << 60 << 3;
        QTest::newRow("every 50 ms: the fourth, 200 ms after") << 50 << 4;
        QTest::newRow("every 70 ms: the third, 210 ms after") << 70 << 3;
    }
    void aFrameIsPaintedWithTheReplyNearestItsTime() {
        QFETCH(int, period);
        QFETCH(int, painted);
        QWidget window;
        window.resize(200, 60);
        auto* requests = new QLabel("0", &window);
        auto* replies = new QLabel("0", &window);
        replies->move(0, 30);
        qint64 t = 0;
        app::PaintCoalescer painting(window, [&t] { return t; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PaintPasses counter(window);
        const auto settle = [] {
            for (int pass = 0; pass < 3; ++pass)
                QCoreApplication::processEvents();
        };
        int exchanges = 0;
        const auto exchange = [&] {
            t = 1000 + qint64{period} * exchanges++;
            painting.requestSent();
            requests->setText(QString::number(exchanges));
            settle();
            t += 31;
            replies->setText(QString::number(exchanges));
            painting.replyHandled();
            settle();
        };
        exchange();  // the first exchange's frame: the frame interval starts
        QTRY_VERIFY(!painting.pending());
        counter.passes = 0;
        for (int reply = 1; reply < painted; ++reply) {
            exchange();
            QVERIFY2(counter.passes == 0, qPrintable(QString("painted at reply %1").arg(reply)));
        }
        exchange();
        QCOMPARE(counter.passes, 1);
        QVERIFY(!painting.pending());
    }

    // A sensor that says the same every time: each exchange empties the reply box and turns
    // the disc yellow, and its reply fills the box and turns the disc green again. Frames show
    // the counters; the box and the disc end every frame as they began it and are not painted.
    // A sensor that never answers leaves the disc yellow: that is painted, once.
    // A counter is painted from its digits' glyphs, shaped once: pixel for pixel what the
    // label paints itself, in the window's font and colours, enabled or not.
    void aCountIsPaintedAsTheLabelPaintsIt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("ownPaint");  // the label paints this text itself
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("7") << "7" << true << false;
        QTest::newRow("12345678") << "12345678" << true << false;
        QTest::newRow("99999 disabled") << "99999" << false << false;
        QTest::newRow("wider than the label") << "123456789012345" << true << true;
        QTest::newRow("not a count") << "-12" << true << true;
    }
    void aCountIsPaintedAsTheLabelPaintsIt() {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(bool, ownPaint);
        SimWindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        for (const char* name : {"lblCounter", "lblErrCounter"}) {
            auto* label = f.get<QLabel>(name);
            auto* painter = label->findChild<widgets::CountPainter*>();
            QVERIFY(painter);
            label->setText(text);
            label->setEnabled(enabled);
            const int before = painter->painted();
            const QImage painted = label->grab().toImage();
            QCOMPARE(painter->painted() - before, ownPaint ? 0 : 1);
            delete painter;
            const QImage own = label->grab().toImage();
            QVERIFY2(painted == own, name);
        }
    }

    void aFramePaintsOnlyWhatEndsItChanged_data() {
        QTest::addColumn<bool>("answers");
        QTest::newRow("the same reply each time") << true;
        QTest::newRow("no reply") << false;
    }
    void aFramePaintsOnlyWhatEndsItChanged() {
        QFETCH(bool, answers);
        pmsim::SensorConfig sensor;
        sensor.fixed = pmsim::Measurements{123, 200, 270, 600};
        pmsim::LineConfig line;
        line.faults.dropShare = answers ? 0 : 1;
        SimWindowFixture f(sensor, line);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto* painting = f.window->findChild<app::PaintCoalescer*>();
        if (answers) {  // the first reply changes the box and the disc for good
            f.click("comDoOnce");
            QTRY_COMPARE(f.text("txtValue_0"), QString("12.3"));
        }
        QTRY_VERIFY(!painting->pending());
        PaintsOf paints(*f.window);
        // A reply later than kLatest is painted in two frames, as that bound wants: the
        // machine stalled, not the coalescer. Each such exchange may paint what it changed
        // and changed back twice.
        int late = 0;
        QEventLoop polling;
        QObject::connect(&f.tracker(), &exchange::ExchangeTracker::finished, &polling,
                         [&](const exchange::Exchange& e) {
                             late += e.latencyMs.has_value() &&
                                     *e.latencyMs >= double(app::PaintCoalescer::kLatest.count());
                             if (f.text("lblCounter").toInt() >= 20)
                                 polling.quit();
                         });
        f.setText("txtTimerSet", "50");
        f.click("cmdOneM");
        // The loop runs as the program's does: QTRY_* would sleep 10 ms at a time, reading
        // replies late enough that the next request comes before some of them.
        QTimer::singleShot(10000, &polling, [&polling] { polling.exit(1); });
        QCOMPARE(polling.exec(), 0);
        f.click("cmdStopOnce");
        QTRY_VERIFY(!painting->pending());
        qApp->removeEventFilter(&paints);  // grab() below paints every widget
        QTRY_VERIFY(ScreenShowsTheState(*f.window));
        QVERIFY2(paints.of("lblCounter") >= 3, qPrintable(paints.list()));
        QCOMPARE(f.window->statusIndicator().front(),
                 answers ? form::StatusImage::imgConnected : form::StatusImage::ImgYellow);
        if (answers) {
            for (const char* unchanged : {"txtState", "txtCommand", "Picture2", "imgConnected",
                                          "ImgYellow", "imgNotConnected"})
                QVERIFY2(paints.of(unchanged) <= 2 * late,
                         qPrintable(unchanged + (": " + paints.list())));
        } else {
            QVERIFY2(paints.of("ImgYellow") == 1, qPrintable(paints.list()));
        }
    }
};

QTEST_MAIN(PaintPassTest)
#include "paint_pass_test.moc"
