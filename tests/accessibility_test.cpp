// What a screen reader reads of each control, and the keyboard alone driving the windows.
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include "app/auto_reconnect.h"
#include "app/evaluation/evaluation_window.h"
#include "app/monitor/monitor_window.h"
#include "app/monitor/trend_view.h"
#include "app/rig/rig_monitor.h"
#include "app/rig/rig_pm25_overlay.h"
#include "app/rig/rig_window.h"
#include "app/scan_dialog.h"
#include "form/poll_timer.h"
#include "support/assistive_tools.h"
#include "support/sim_window_fixture.h"
#include "support/standard_sensor.h"
#include "support/window_fixture.h"

using testing_support::SimWindowFixture;
using testing_support::WindowFixture;

namespace {

// The form's own tab order, from the control the window opens with.
const char* const kTabOrder[] = {
    "txtFunID",   "txtDataLength", "txtStartID",  "txtStationID", "cmdReadAdd",
    "txtSetID_0", "txtSetID_1",    "cmdChangeID", "Combo5",       "Combo4",
    "Combo3",     "txtState",      "txtCommand",  "Combo2",       "cmdCom",
    "Combo1",     "txtValue_1",    "txtValue_0",  "txtTimerSet",  "comDoOnce",
    "cmdOneM",    "cmdStopOnce",   "Command1",    "txtValue_2",   "txtValue_3",
};

// A widget without an accessible interface gives an empty name, so a check on it fails instead of
// crashing.
QString NameOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// The labels a screen reader names a control by: its name, or for a list (whose name is its
// entry, the label reaching it as a relation) the labels that label it.
QStringList LabelsOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    // The control's own name comes first, even when it is empty; the texts of related labels
    // follow.
    QStringList labels{accessible->text(QAccessible::Name)};
    for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    return labels;
}

// The label's words a screen reader reads for a control (a trailing colon is not read).
bool ReadAs(QWidget* control, QString label) {
    // U+FF1A is the full-width colon. One is cut from the end of both sides, so the label "串口："
    // and the name "串口" match either way round.
    if (label.endsWith(QChar(0xFF1A)))
        label.chop(1);
    for (QString name : LabelsOf(control)) {
        if (name.endsWith(QChar(0xFF1A)))
            name.chop(1);
        // The whole name must match; a name that merely contains the label does not count.
        if (name == label)
            return true;
    }
    return false;
}

void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    // Key presses go to the focus widget, which exists only while a window of the program is
    // active, hence the wait. A failing QVERIFY returns from this helper only, and the calling
    // test carries on.
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // An open menu takes the keyboard while the focus widget stays the control beneath it, so the
    // popup is asked for first, as with real keys.
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr)
        target = QApplication::focusWidget();
    QVERIFY(target != nullptr);
    QTest::keyClick(target, key, modifiers);
}

void TabTo(const char* name) {
    // Two full rounds, 50 steps for the 25 controls, bound the search, so a control that Tab
    // cannot reach ends in a failure instead of an endless loop. The name is checked before each
    // press, so a control that already has the focus gets no Tab.
    for (std::size_t i = 0; i < std::size(kTabOrder) * 2; ++i) {
        if (QApplication::focusWidget()->objectName() == QLatin1String(name))
            return;
        Press(Qt::Key_Tab);
    }
    QFAIL(name);
}

// From the focused control, Tab goes through these (by object name, else by name) and round
// again, each below or right of the one before and each named.
void ExpectNamedInReadingOrder(QWidget& window, const QStringList& expected) {
    QStringList reached;
    // Starts just above the window, so the first control passes: a top edge of 0 or more lies
    // below -1.
    QRect last(-1, -1, 0, 0);
    // One visit more than there are names: for three controls, four visits and three Tabs, the
    // last visit being the first control again.
    for (qsizetype i = 0; i <= expected.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != nullptr && window.isAncestorOf(focus));
        const QString name = NameOf(focus);
        QVERIFY2(!name.isEmpty(), qPrintable(focus->objectName()));
        reached << (focus->objectName().isEmpty() ? name : focus->objectName());
        // Right of the one before on its line (the two overlap in height), or below it.
        const QRect at(focus->mapTo(&window, QPoint()), focus->size());
        // The closing visit jumps back to the top, so its position is not compared.
        if (i < expected.size()) {
            // With the last control at top 12 and height 20 (rows 12 to 31) and this one at top 10
            // and height 20 (rows 10 to 29), the heights overlap; it counts as the same line and
            // only has to lie further right.
            const bool sameLine = at.top() <= last.bottom() && at.bottom() >= last.top();
            QVERIFY2(at.top() > last.top() || (sameLine && at.left() > last.left()),
                     qPrintable(reached.join(" → ")));
            last = at;
            Press(Qt::Key_Tab);
        }
    }
    // Compared as whole lists, so a missing, extra or swapped control shows up, and so does a
    // round that does not close.
    QCOMPARE(reached, expected + QStringList{expected.first()});
}

// The recorder is a plain function with no object to write into, so what it hears is kept here.
// The list grows until a test clears it.
QList<std::pair<QObject*, QAccessible::Event>> events;
void RecordEvent(QAccessibleEvent* event) {
    events.append({event->object(), event->type()});
}

}  // namespace

// Each test builds its own window, so the focus does not carry over from one to the next; the
// recorded events are shared and are cleared by the test that reads them. QTest runs each private
// slot as a test, and a slot ending in _data supplies the rows for the slot it is named after.
class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void eachControlIsNamedByItsLabel_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("label");
        const std::pair<const char*, const char*> rows[] = {
            {"txtStationID", "Label8_0"},  {"txtFunID", "Label8_3"},
            {"txtStartID", "Label8_1"},    {"txtDataLength", "Label8_2"},
            {"txtValue_0", "lblDanWei_2"}, {"txtValue_1", "lblDanWei_1"},
            {"txtValue_2", "lblDanWei_5"}, {"txtValue_3", "lblDanWei_7"},
            {"txtTimerSet", "Label8_4"},   {"Combo1", "Label3"},
            {"Combo2", "Label5_2"},        {"Combo3", "Label5_0"},
            {"Combo4", "Label5_1"},        {"Combo5", "Label5_3"},
            {"txtCommand", "Label7"},      {"txtState", "Label1_0"},
        };
        // The control's name is also the row's tag, so a failure tells which control it was.
        for (const auto& [control, label] : rows)
            QTest::newRow(control) << control << label;
    }

    void eachControlIsNamedByItsLabel() {
        QFETCH(QString, control);
        QFETCH(QString, label);
        WindowFixture f;
        auto* box = f.window->findChild<QWidget*>(control);
        // Read from the window, not written out here, so a reworded label needs no change in this
        // test.
        const QString text = f.window->findChild<QLabel*>(label)->text();
        // An empty label would match a control whose own name is empty, and the check below would
        // prove nothing.
        QVERIFY(!text.isEmpty());
        QVERIFY2(LabelsOf(box).contains(text), qPrintable(LabelsOf(box).join(" | ")));
    }

    void theOtherControlsSayWhatTheyAre() {
        WindowFixture f;
        // The two boxes read across "将地址      修改为  " take a word each.
        QCOMPARE(NameOf(f.get<QWidget>("txtSetID_0")), QString("将地址"));
        QCOMPARE(NameOf(f.get<QWidget>("txtSetID_1")), QString("修改为"));
        QCOMPARE(NameOf(f.get<QWidget>("lblErrCounter")), QString("成功接收计数"));
        QCOMPARE(NameOf(f.get<QWidget>("lblCounter")), QString("循环计数"));
        QCOMPARE(NameOf(f.get<QWidget>("Picture2")), QString("数据采集通讯状态指示"));
        // A value's unit and range follow its name.
        QAccessibleInterface* pm25 =
            QAccessible::queryAccessibleInterface(f.get<QWidget>("txtValue_0"));
        // The unit and range belong in the description, so a reader gets them apart from the name.
        QCOMPARE(pm25->text(QAccessible::Description), f.text("lblDanWei_0"));
        // Every control the keyboard reaches has a name, and none is its frame's title.
        for (QWidget* w : f.window->findChildren<QWidget*>()) {
            // isVisibleTo() asks whether the control would show along with the window, so the
            // check does not depend on the window being on screen. The frames are left out because
            // they may rightly be named by their own titles.
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(f.window.get()) ||
                qobject_cast<QGroupBox*>(w) != nullptr)
                continue;
            const QString name = NameOf(w);
            QVERIFY2(!name.isEmpty(), w->metaObject()->className());
            for (QGroupBox* frame : f.window->findChildren<QGroupBox*>())
                QVERIFY2(name != frame->title(), qPrintable(w->objectName()));
        }
    }

    void theDiscDescribesTheLastVerdict() {
        SimWindowFixture f(testing_support::StandardSensor());
        events.clear();
        const testing_support::AssistiveTools listening(RecordEvent);
        QWidget* disc = f.get<QWidget>("Picture2");
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(disc);
        // Everything after the tooltip's first line: "a\nb\nc" gives "b\nc". Disc and tooltip are
        // compared as they stand at the moment of the call.
        const auto verdictShown = [&] {
            return f.get<QLabel>("imgConnected")->toolTip().section('\n', 1);
        };
        f.click("comDoOnce");
        // The wait runs the event loop, which the reply needs to get through; reading the
        // description right after the click would be too early.
        QTRY_VERIFY(!f.tracker().exchangeOpen());
        const QString good = accessible->text(QAccessible::Description);
        QVERIFY(!good.isEmpty());
        QCOMPARE(good, verdictShown());
        // The changed text alone is not enough: a reader speaks it only if a change event names
        // the disc.
        QVERIFY(events.contains({disc, QAccessible::DescriptionChanged}));

        f.setText("txtStationID", "9");  // no sensor there
        f.click("comDoOnce");
        // The exchange has to close by itself within three seconds, though nothing answers it.
        QTRY_VERIFY_WITH_TIMEOUT(!f.tracker().exchangeOpen(), 3000);
        const QString none = accessible->text(QAccessible::Description);
        // Only the opening words are fixed here; the comparison with the tooltip covers the rest.
        QVERIFY(none.startsWith("无应答"));
        QCOMPARE(none, verdictShown());
    }

    void tabReachesEveryControlInTheFormsOrder() {
        WindowFixture f;
        ShowActive(*f.window);
        // The focus is taken as the window sets it, so the starting control is tested too.
        QStringList reached{QApplication::focusWidget()->objectName()};
        // 25 Tabs after the starting control make 26 names, the last one being the first control
        // again.
        for (std::size_t i = 0; i < std::size(kTabOrder); ++i) {
            Press(Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        QStringList expected;
        for (const char* name : kTabOrder)
            expected << name;
        expected << kTabOrder[0];  // round again
        QCOMPARE(reached, expected);
        Press(Qt::Key_Backtab);
        // Index 24 is the last of the 25 controls: one step back from the first has to wrap round
        // to it.
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(kTabOrder[24]));
    }

    void keysAloneMeasureAndPoll() {
        SimWindowFixture f(testing_support::StandardSensor());
        ShowActive(*f.window);
        TabTo("txtTimerSet");
        QTest::keyClicks(QApplication::focusWidget(), "100");  // Tab selected the old period
        QCOMPARE(f.text("txtTimerSet"), QString("100"));
        TabTo("comDoOnce");
        Press(Qt::Key_Space);
        // Checked without waiting, because the cycle is counted during the key press itself, while
        // the value below needs the event loop to bring the reply.
        QCOMPARE(f.text("lblCounter"), QString("1"));
        QTRY_COMPARE(f.text("txtValue_0"), testing_support::kStandardTexts[0]);
        TabTo("cmdOneM");
        Press(Qt::Key_Return);
        QVERIFY(f.window->Timer2().ticking());
        // At least 3 and not exactly 3: polling goes on during the wait, so the counter may pass a
        // number between two looks.
        QTRY_VERIFY(f.text("lblCounter").toInt() >= 3);
        TabTo("cmdStopOnce");
        // Qt tells the keypad's Enter from the main Return key, so the three buttons are pressed
        // by Space, Return and Enter in turn.
        Press(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!f.window->Timer2().ticking());
        // A message box would have stopped someone working by keys alone, so none may have been
        // shown in the whole run.
        QVERIFY(f.messages.shown.empty());
    }

    void theMonitorAndTheScanDialogReadInOrder() {
        WindowFixture f;
        app::MonitorWindow& monitor = f.window->monitor().monitor();
        ShowActive(monitor);
        QCOMPARE(NameOf(monitor.findChild<QWidget*>("trendPlot")), QString("趋势"));
        // The helper finishes on the control it began with, which is why the tab bar has the focus
        // for the arrow key that follows.
        ExpectNamedInReadingOrder(monitor, {"qt_tabwidget_tabbar", "trendSavePng", "recordButton"});
        Press(Qt::Key_Right);  // the tab bar has the focus: the next tab, 通讯记录
        QCOMPARE(monitor.tabs().currentIndex(), 1);
        ExpectNamedInReadingOrder(
            monitor, {"qt_tabwidget_tabbar", "exchangeTable", "failuresOnly", "recordButton"});

        app::ScanDialog scan(1, &f.window->model());
        ShowActive(scan);
        // The names expected below are accessible names, which the helper records for controls
        // that have no object name.
        scan.findsList()->setFocus();
        // 应用 waits for a find.
        ExpectNamedInReadingOrder(scan, {"找到的传感器", "取消"});
    }

    void theMenusOpenAndRunByKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Both usual ways to ask for a context menu run through the whole test, once for each
        // window.
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }

    void theMenusOpenAndRunByKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QTemporaryDir folder;
        SimWindowFixture f(testing_support::StandardSensor());
        ShowActive(*f.window);
        TabTo("txtStationID");  // a box with a menu of its own: the window's opens
        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The key went to the text box, so this is whichever menu that box let open; the object
        // name below tells the window's menu from the box's own editing menu.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), QString("mainContextMenu"));
        // Each entry shows its key.
        for (QAction* action : menu->actions())
            QVERIFY2(action->isSeparator() || action->menu() || !action->shortcut().isEmpty(),
                     qPrintable(action->text()));
        Press(Qt::Key_Down);  // 监视窗口…
        Press(Qt::Key_Return);
        app::MonitorWindow& monitor = f.window->monitor().monitor();
        QTRY_VERIFY(monitor.isVisible());
        QVERIFY(QApplication::activePopupWidget() == nullptr);

        const QString path = folder.filePath("keys.csv");
        // Stands in for the file dialog, which would otherwise wait for a user to answer it.
        monitor.setFileChooser([path](QWidget*, const QString&) { return path; });
        ShowActive(monitor);
        // The same key in the other window has to open that window's menu, again told apart by its
        // object name.
        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), QString("monitorContextMenu"));
        Press(Qt::Key_Down);  // 开始记录…
        Press(Qt::Key_Return);
        QVERIFY(f.window->monitor().recorder().recording());
        // With the menu closed, its keys still work.
        Press(Qt::Key_R, Qt::ControlModifier);
        // The recording was started from the menu, so the same command by its shortcut now has to
        // stop it.
        QVERIFY(!f.window->monitor().recorder().recording());
        // The main window is made active again, so the next keys go to one of its controls and not
        // to the monitor's.
        ShowActive(*f.window);
        // The state is read first, so the test holds whichever way the option starts; the second
        // press puts it back as it was.
        const bool reconnecting = f.window->autoReconnect().enabled();
        Press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.window->autoReconnect().enabled(), !reconnecting);
        Press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.window->autoReconnect().enabled(), reconnecting);
    }

    void theRigWindowReadsInOrderAndRunsByKeys() {
        const QTemporaryDir folder;
        WindowFixture f;
        app::RigWindow& rig = f.window->rig();
        // Both sensors share one port and differ only in address. They give the table the two rows
        // that the arrow keys need below.
        for (int address : {1, 2}) {
            app::RigSensor sensor;
            // Nothing is ever made at this path in the temporary folder, so no real device is
            // involved.
            sensor.port = folder.filePath("line");
            sensor.address = address;
            QVERIFY(rig.addSensor(sensor));
        }
        QVERIFY(ReadAs(rig.findChild<QWidget*>("rigFindPort"), "串口"));
        QVERIFY(ReadAs(rig.findChild<QWidget*>("rigFollow"), "监视"));
        QCOMPARE(NameOf(&rig.table()), QString("传感器读数"));
        ShowActive(rig);
        // The helper starts from whatever has the focus, so the first name in its list must be
        // focused beforehand.
        rig.findChild<QWidget*>("rigOpen")->setFocus();
        // 停止 waits for a run.
        ExpectNamedInReadingOrder(
            rig, {"rigOpen", "rigFindPort", "rigFind", "rigReconnect", "rigStart", "rigTable",
                  "rigRecord", "rigFollow", "rigMonitorButton"});
        // In the table the arrows go from row to row.
        rig.table().setFocus();
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        // Row 1 is the last of the two. The current row and the selection are checked separately,
        // because the one can move without the other.
        QCOMPARE(rig.table().currentIndex().row(), 1);
        QVERIFY(rig.table().selectionModel()->isRowSelected(1, {}));
        // A single Tab has to leave the table. A QTableView moves from cell to cell by Tab unless
        // that is switched off, which would hold a keyboard user inside it.
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("rigRecord"));

        const QString path = folder.filePath("rig.csv");
        rig.setRecordFileChooser([path](QWidget*, const QString&) { return path; });
        // The Tab above left the focus on the record button, so Return presses it and the chooser
        // supplies the file.
        Press(Qt::Key_Return);
        QVERIFY(rig.recorder().recording());
        // The recording's state is read with its button.
        auto* recordState = rig.findChild<QLabel*>("rigRecordState");
        // Waits for a text first, since an empty description would equal an empty label.
        QTRY_VERIFY(!recordState->text().isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())
                     ->text(QAccessible::Description),
                 recordState->text());
        // The focus has not moved, so the same button now ends the recording.
        Press(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!rig.recorder().recording());
        rig.findChild<QWidget*>("rigMonitorButton")->setFocus();
        Press(Qt::Key_Return);
        QTRY_VERIFY(rig.monitor().overlay().isVisible());  // every PM2.5, as 监视 chose
    }

    void theEvaluationWindowReadsInOrderAndRunsByKeys() {
        WindowFixture f;
        app::EvaluationWindow evaluation(f.messages);
        // This test makes neither file, so the evaluation started below ends in a failure, and
        // that is enough to fill the state text.
        evaluation.addRecords({"record.csv"});
        evaluation.setReference("reference.csv");
        auto* records = evaluation.findChild<QWidget*>("evaluationRecords");
        QVERIFY2(ReadAs(records, "记录"), qPrintable(LabelsOf(records).join("|")));
        QVERIFY(ReadAs(evaluation.findChild<QWidget*>("evaluationReference"), "参考"));
        QVERIFY(ReadAs(evaluation.findChild<QWidget*>("evaluationSection"), "图表"));
        QCOMPARE(NameOf(evaluation.findChild<QWidget*>("evaluationTable")), QString("指标"));
        ShowActive(evaluation);
        records->setFocus();
        // 保存 PDF 报告… waits for a result.
        ExpectNamedInReadingOrder(
            evaluation, {"evaluationRecords", "evaluationAddRecords", "evaluationRemoveRecords",
                         "evaluationReference", "evaluationChooseReference", "evaluationRun",
                         "qt_tabwidget_tabbar", "evaluationTable"});
        // The state is read with 评估.
        evaluation.findChild<QWidget*>("evaluationRun")->setFocus();
        Press(Qt::Key_Return);
        // Attached only after the key press, so the failure has to arrive later through the event
        // loop; a signal sent during the press itself would be missed and the wait would run out.
        QSignalSpy failed(&evaluation, &app::EvaluationWindow::evaluationFailed);
        QVERIFY(failed.wait(5000));
        auto* state = evaluation.findChild<QLabel*>("evaluationState");
        QVERIFY(!state->text().isEmpty());
        QCOMPARE(evaluation.findChild<QWidget*>("evaluationRun")->accessibleDescription(),
                 state->text());
        // Space chooses the record in the list, and 移除 by Enter takes it.
        records->setFocus();
        // The removal acts on the chosen entry, so the entry is selected by key before the button
        // is pressed.
        Press(Qt::Key_Space);
        evaluation.findChild<QWidget*>("evaluationRemoveRecords")->setFocus();
        Press(Qt::Key_Return);
        // A single record was added, so removing it must leave none.
        QVERIFY(evaluation.records().isEmpty());
    }
};

// Makes the application object that widgets need and runs the slots. The moc file is included
// below because the class is declared in this source file and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
