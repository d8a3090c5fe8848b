// The window in English, chosen as pmtest --lang en chooses it: no text of the program's own in
// Chinese in any of its windows, and every label's English fits the box the form gives it.
#include <qcustomplot.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/evaluation/evaluation_view.h"
#include "app/evaluation/evaluation_window.h"
#include "app/language_choice.h"
#include "app/main_window.h"
#include "app/monitor/monitor_window.h"
#include "app/rig/rig_window.h"
#include "app/scan_dialog.h"
#include "colocation_data.h"
#include "form/form_model.h"
#include "line_server.h"
#include "modbus/crc16.h"
#include "support/window_fixture.h"
#include "words/language.h"
#include "words/said.h"

using testing_support::WindowFixture;

namespace {

// Han, kana and the CJK punctuation and full-width forms ("，", "：", "（").
bool IsCjk(QChar c) {
    // The test is made per UTF-16 unit: "校" (U+6821) falls in the first range and "，" (U+FF0C) in
    // the last. Characters beyond U+FFFF arrive as surrogates, which lie in none of the ranges.
    // Signs such as "°" or "³" do not count as Chinese, so units may keep them.
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF);
}

bool HasCjk(const QString& text) {
    return std::any_of(text.begin(), text.end(), IsCjk);
}

// Appends the Modbus checksum, low byte first: 0x1234 would go out as 34 12. The sum is taken
// before the first append, because bytes points into frame's own buffer and appending may move it.
QByteArray WithCrc(QByteArray frame) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.constData());
    const std::uint16_t crc = modbus::Crc16Value({bytes, static_cast<std::size_t>(frame.size())});
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

// Every text a widget shows or gives a screen reader, each named by where it was found.
void CollectTexts(QWidget& widget, QStringList& texts) {
    // This prefix becomes part of the string that HasCjk later scans, so class and object names
    // have to stay free of CJK characters too.
    const QString where = widget.metaObject()->className() + QStringLiteral(" ") +
                          widget.objectName() + QStringLiteral(": ");
    const auto add = [&](const QString& text) {
        if (!text.isEmpty())
            texts << where + text;
    };
    add(widget.windowTitle());
    add(widget.toolTip());
    add(widget.statusTip());
    add(widget.accessibleName());
    add(widget.accessibleDescription());
    // The interface may be null, and its description can differ from the widget's
    // accessibleDescription property, which is why both are read.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget))
        add(accessible->text(QAccessible::Description));
    if (auto* label = qobject_cast<QLabel*>(&widget))
        add(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        add(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(&widget))
        add(group->title());
    if (auto* edit = qobject_cast<QLineEdit*>(&widget))
        add(edit->text());
    if (auto* edit = qobject_cast<QPlainTextEdit*>(&widget))
        add(edit->toPlainText());
    if (auto* tabs = qobject_cast<QTabWidget*>(&widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            add(tabs->tabText(i));
    }
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        for (int i = 0; i < combo->count(); ++i) {
            add(combo->itemText(i));
            add(combo->itemData(i, Qt::ToolTipRole).toString());
        }
    }
    // Covers lists and tables alike through their model, which may be absent. A cell without a
    // tool tip yields an invalid QVariant, whose string is empty and is dropped by add.
    if (auto* view = qobject_cast<QAbstractItemView*>(&widget); view && view->model()) {
        const QAbstractItemModel& model = *view->model();
        for (int c = 0; c < model.columnCount(); ++c)
            add(model.headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c) {
                add(model.index(r, c).data(Qt::DisplayRole).toString());
                add(model.index(r, c).data(Qt::ToolTipRole).toString());
            }
        }
    }
    // QCustomPlot paints its axis labels and legend itself, so no child widget carries them. Title
    // elements are not read here; theRigAndTheEvaluationSpeakEnglish ties each title to the plot's
    // accessible name, which is.
    if (auto* plot = qobject_cast<QCustomPlot*>(&widget)) {
        for (QCPAxis* axis : plot->axisRect()->axes())
            add(axis->label());
        for (int g = 0; g < plot->graphCount(); ++g)
            add(plot->graph(g)->name());
    }
    // Only direct children are taken, since the recursion reaches the deeper ones; a recursive
    // search here would collect them again at each level.
    for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        CollectTexts(*child, texts);
}

// An empty list is a pass. Otherwise each entry keeps its prefix, so a failure message names the
// widget at fault.
QStringList ChineseTexts(QWidget& window) {
    QStringList texts;
    CollectTexts(window, texts);
    QStringList chinese;
    for (const QString& text : texts) {
        if (HasCjk(text))
            chinese << text;
    }
    return chinese;
}

// The room a text needs beside the room its widget gives it; empty when it fits.
QString Clipped(QWidget& widget) {
    // Measures with the widget's own font, which may differ from the application's. A label
    // showing a pixmap, or a widget of another kind, matches no branch: text stays empty and both
    // needed and room stay 0, so it counts as fitting.
    const QFontMetrics metrics(widget.font());
    QString text;
    int room = 0;
    if (auto* label = qobject_cast<QLabel*>(&widget); label && label->pixmap().isNull()) {
        text = label->text();
        room = label->contentsRect().width() - 2 * std::max(0, label->margin());
        // A wrapping label has a fixed width and can only run out of height. The rectangle offered
        // is 10000 px tall so that the measured height is that of the text and not of the box.
        if (label->wordWrap()) {
            const QRect needed =
                metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text);
            if (needed.height() <= label->contentsRect().height())
                return {};
            return QStringLiteral("%1 \"%2\": %3 px high, %4 px given")
                .arg(widget.objectName(), text)
                .arg(needed.height())
                .arg(label->contentsRect().height());
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        text = group->title();
        room = group->width() - metrics.averageCharWidth() * 2;  // the frame's corner
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        text = button->text();
        room = button->width() - metrics.averageCharWidth();  // the button's bevel
    }
    int needed = 0;
    // Line breaks are honoured without wrapping, so the widest line decides: lines of 80 and 120
    // px need 120, and in a room of 110 the text is reported.
    for (const QString& line : text.split(QLatin1Char('\n')))
        needed = std::max(needed, metrics.horizontalAdvance(line));
    if (needed <= room)
        return {};
    return QStringLiteral("%1 \"%2\": %3 px wide, %4 px given")
        .arg(widget.objectName(), text)
        .arg(needed)
        .arg(room);
}

// How many labels, frames and buttons window shows; those whose text is cut are added to
// clipped.
int LookForClipped(QWidget& window, QStringList& clipped) {
    // The count lets a caller prove that the check had something to look at: with no visible
    // widgets clipped would stay empty and the test would pass on nothing.
    int looked = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Widgets on a tab page that is not current are not visible, so a caller has to turn each
        // page to the front and call again.
        if (!widget->isVisible())
            continue;
        if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QGroupBox*>(widget) &&
            !qobject_cast<QAbstractButton*>(widget))
            continue;
        ++looked;
        if (const QString c = Clipped(*widget); !c.isEmpty())
            clipped << window.objectName() + QStringLiteral(" ") + c;
    }
    return looked;
}

}  // namespace

// The language is process-wide and is set once, in initTestCase, which Qt Test runs before the
// other functions even when a single one is picked on the command line. The tests then build their
// windows with English already spoken.
class LanguageTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(!app::RememberedLanguage());  // the tests' settings hold no choice
        // A text said before the language is chosen is said again in it afterwards.
        const char* crc = QT_TRANSLATE_NOOP("Verdict", "CRC 校验错误");
        // Before a language is chosen the translated wording is still the Chinese source. This has
        // to be checked ahead of the two calls below, which change it for the rest of the process.
        QCOMPARE(words::Said(words::Wording::Translated, "Verdict", crc), QString::fromUtf8(crc));
        app::ChooseLanguageForRun(words::Language::English);
        QVERIFY(words::SpeakLanguage(words::Language::English));
        const QString english = words::Said(words::Wording::Translated, "Verdict", crc);
        QVERIFY2(!HasCjk(english), qPrintable(english));
        QCOMPARE(english, QCoreApplication::translate("Verdict", crc));
        // Wording::Source keeps giving the Chinese text after the switch; only Wording::Translated
        // follows the language.
        QCOMPARE(words::Said(words::Wording::Source, "Verdict", crc), QString::fromUtf8(crc));
    }

    void noWindowShowsChinese() {
        WindowFixture f;
        // The pass without a reply has to wait this timeout out, so it is kept well below the five
        // seconds QTRY_VERIFY allows by default.
        f.tracker().setTimeoutMs(200);
        QCOMPARE(words::SpokenLanguage(), words::Language::English);
        // A reading out of range, a broken one and none at all: each verdict's words.
        const QByteArray outOfRange = WithCrc(QByteArray::fromHex("0103082710 00C8010E0258"));
        QByteArray broken = outOfRange;
        // Inverting the last byte, the high half of the checksum, is certain to make it wrong
        // while the data stay as they were. Writing through broken detaches it from outOfRange,
        // which remains intact.
        broken[broken.size() - 1] = static_cast<char>(broken.back() ^ 0xFF);
        // The empty reply stands last on purpose: the check of txtState after the loop reads the
        // state which that pass leaves behind.
        for (const QByteArray& reply : {outOfRange, broken, QByteArray()}) {
            f.click("comDoOnce");
            f.com1.read(9);
            if (!reply.isEmpty())
                f.com1.write({reply.begin(), reply.end()});
            // The exchange closes on a reply or on the timeout, so one wait serves all three
            // passes. The texts are read only once the verdict is in.
            QTRY_VERIFY(f.tracker().exchangeOpen() == false);
            QVERIFY2(ChineseTexts(*f.window).isEmpty(),
                     qPrintable(ChineseTexts(*f.window).join('\n')));
        }
        QVERIFY(QAccessible::queryAccessibleInterface(f.get<QWidget>("txtState"))
                    ->text(QAccessible::Description)
                    .startsWith("no reply: not a byte arrived"));
        // COM3 names a missing device: opening it, and a request on it, say why in English.
        f.pick("Combo1", 2);
        f.click("cmdCom");
        f.click("comDoOnce");
        // One message comes from opening the port and one from the request. The exact count also
        // shows that the three exchanges before put up none.
        QVERIFY2(f.messages.texts().size() == 2, qPrintable(f.messages.texts().join(";")));
        QVERIFY2(!HasCjk(f.messages.texts().join('\n')), qPrintable(f.messages.texts().join('\n')));

        f.window->monitor().openMonitor();
        app::MonitorWindow* monitor = &f.window->monitor().monitor();
        QTRY_VERIFY(monitor->isVisible());
        auto* tabs = monitor->findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QTest::qWait(150);  // the statistics refresh on a timer
            QVERIFY2(ChineseTexts(*monitor).isEmpty(),
                     qPrintable(ChineseTexts(*monitor).join('\n')));
        }

        // The menu, but for the way to the languages, which names each in its own words.
        const QPoint corner(3, f.window->height() - 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, corner, f.window->mapToGlobal(corner));
        QApplication::sendEvent(f.window.get(), &event);
        auto* menu = f.window->findChild<QMenu*>("mainContextMenu");
        QVERIFY(menu != nullptr);
        QStringList entries;
        for (QAction* action : menu->actions()) {
            // An action that opens a submenu has a non-null menu(); skipping it leaves out the
            // languages' submenu, whose Chinese entry would rightly fail the check.
            if (action->menu() == nullptr)
                entries << action->text();
        }
        QVERIFY2(!HasCjk(entries.join('\n')), qPrintable(entries.join('\n')));
        menu->close();
    }

    // Qt's own buttons and dialogs follow: no Chinese catalogue of Qt's is loaded.
    void qtsOwnDialogsSpeakEnglish() {
        WindowFixture f;
        // The standard buttons carry their texts once the box is constructed, so it need not be
        // shown.
        QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
    }

    void theScanDialogSpeaksEnglish() {
        pmsim::SensorConfig sensor;
        sensor.address = 17;
        sensor.fixed = pmsim::Measurements{123, 200, 270, 600};
        pmsim::LineServer server({sensor}, {});
        // The pseudo terminal has to be open before its path can be handed on, and PMTEST_PORTS is
        // set before the dialog is built, so that the simulated line is in place when the dialog
        // comes to look for ports.
        QVERIFY(server.openPseudoTerminal());
        server.start();
        qputenv("PMTEST_PORTS", QByteArray::fromStdString(server.devicePath()));
        form::FormModel form;
        app::ScanDialog dialog(1, &form);
        dialog.show();
        // The spy is connected before the scan starts; made afterwards, it could miss the signal,
        // and wait would then run to its 20 seconds and fail.
        QSignalSpy finished(&dialog, &app::ScanDialog::scanFinished);
        exchange::ScanPlan plan;
        plan.bauds = {9600};
        QVERIFY(dialog.startScan(plan));
        QVERIFY(finished.wait(20000));
        // One simulated sensor gives one find. Without this line an empty list would pass the
        // language check with no result row ever read.
        QCOMPARE(dialog.findsList()->count(), 1);
        QVERIFY2(ChineseTexts(dialog).isEmpty(), qPrintable(ChineseTexts(dialog).join('\n')));
        server.stop();
    }

    // The rig's table with a sensor answering and one silent, and an evaluation's table and
    // plots: their words are English too.
    void theRigAndTheEvaluationSpeakEnglish() {
        pmsim::SensorConfig answering;
        answering.address = 1;
        pmsim::SensorConfig silent;
        silent.address = 2;
        silent.silent = true;
        // Both sensors sit on one simulated line, so the two rig entries below share a port and
        // differ in address.
        pmsim::LineServer server({answering, silent}, {});
        QVERIFY(server.openPseudoTerminal());
        server.start();
        WindowFixture f;
        app::RigWindow& rig = f.window->rig();
        for (const pmsim::SensorConfig& sensor : {answering, silent}) {
            app::RigSensor added;
            added.port = QString::fromStdString(server.devicePath());
            added.address = sensor.address;
            // The silent sensor costs a full timeout whenever it is asked; 100 ms keeps the wait
            // for four exchanges short.
            added.timeoutMs = 100;
            QVERIFY(rig.addSensor(added));
        }
        QSignalSpy exchanges(&rig, &app::RigWindow::exchangeFinished);
        rig.show();
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(exchanges.count() >= 4, 10000);
        QTest::qWait(300);  // the table is drawn at the eye's rate
        QVERIFY2(ChineseTexts(rig).isEmpty(), qPrintable(ChineseTexts(rig).join('\n')));
        // The rig stops first, so that it is no longer asking when the server leaves the line.
        rig.stop();
        server.stop();

        // Declared before the evaluation window and therefore destroyed after it: the files remain
        // for as long as the window may read them.
        QTemporaryDir folder;
        pmsim::DataSetPlan plan;
        plan.days = 2;
        std::string error;
        QVERIFY2(pmsim::WriteDataSet(plan, folder.path().toStdString(), error), error.c_str());
        app::EvaluationWindow evaluation(f.messages);
        evaluation.show();
        // The window is checked once while still empty, because texts shown before any record is
        // loaded may be replaced by the results.
        QVERIFY2(ChineseTexts(evaluation).isEmpty(),
                 qPrintable(ChineseTexts(evaluation).join('\n')));
        evaluation.addRecords({folder.filePath("record.csv")});
        evaluation.setReference(folder.filePath("reference.csv"));
        // Evaluation reports its end by signal, so the spy has to be listening before evaluate()
        // is called.
        QSignalSpy evaluated(&evaluation, &app::EvaluationWindow::evaluated);
        evaluation.evaluate();
        QVERIFY(evaluated.wait(20000));
        // Each plot is read by its title.
        QVERIFY(!evaluation.view().plots().isEmpty());
        for (QCustomPlot* plot : evaluation.view().plots()) {
            // The title is expected in the top left cell of the plot's layout; any other kind of
            // element there makes the cast null and fails the next line. Since CollectTexts reads
            // accessible names, the equality below extends the Chinese check to the painted title.
            const auto* title = qobject_cast<QCPTextElement*>(plot->plotLayout()->element(0, 0));
            QVERIFY(title != nullptr && !title->text().isEmpty());
            QCOMPARE(plot->accessibleName(), title->text());
        }
        // The search is recursive, so tab widgets nested in another's page are turned as well.
        for (QTabWidget* tabs : evaluation.findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QVERIFY2(ChineseTexts(evaluation).isEmpty(),
                         qPrintable(ChineseTexts(evaluation).join('\n')));
            }
        }
    }

    void everyLabelFitsItsBox() {
        WindowFixture f;
        f.window->show();
        // Clipped compares against real widths, and LookForClipped skips what is not visible, so
        // the window has to be on screen before anything is measured.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QStringList clipped;
        // The lower bound guards against a form that came up nearly empty, where no clipped text
        // would mean little.
        QVERIFY(LookForClipped(*f.window, clipped) >= 30);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
    }

    // At their default sizes, with every control enabled and each tab shown in turn.
    void theRigAndTheEvaluationFitTheirBoxes() {
        WindowFixture f;
        app::RigWindow& rig = f.window->rig();
        app::RigSensor sensor;
        // The rig is not started in this test, so the port only has to fill a row; nothing needs
        // to answer on it.
        sensor.port = QStringLiteral("/dev/null");
        QVERIFY(rig.addSensor(sensor));
        app::EvaluationWindow evaluation(f.messages);
        QStringList clipped;
        // The casts give both pointers one type, which the braced list needs. clipped gathers the
        // findings of both windows, while looked starts afresh for each, so neither window can
        // pass on the other's count.
        for (QWidget* window : {static_cast<QWidget*>(&rig), static_cast<QWidget*>(&evaluation)}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            for (QWidget* control : window->findChildren<QWidget*>())
                control->setEnabled(true);
            QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
            // This first pass takes in the pages in front when the window opens and everything
            // outside the tabs, which is why the loop below starts at index 1. Widgets outside the
            // tabs are looked at again on each turn, so looked counts looks and not distinct
            // widgets, and a clipped text there is listed more than once.
            int looked = LookForClipped(*window, clipped);
            for (QTabWidget* tab : tabs) {
                for (int i = 1; i < tab->count(); ++i) {
                    tab->setCurrentIndex(i);
                    looked += LookForClipped(*window, clipped);
                }
            }
            QVERIFY(looked >= 5);
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
    }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
