// The window's 评估…: records and a reference chosen in Qt's file dialogs, the figures and
// plots shown, and the report saved, on a data set the simulator writes.
#include <qcustomplot.h>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "app/evaluation/evaluation_view.h"
#include "app/evaluation/evaluation_window.h"
#include "app/evaluation/metric_table_model.h"
#include "support/window_fixture.h"

namespace {

// Answers the next file dialog that opens with these files, as a user picking them would.
void AnswerFileDialog(const QStringList& files) {
    QTimer::singleShot(0, [files] {
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())));
        QString names;
        for (const QString& f : files)
            names += QLatin1Char('"') + QFileInfo(f).fileName() + QStringLiteral("\" ");
        dialog->setDirectory(QFileInfo(files.first()).path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        name->setText(files.size() == 1 ? QFileInfo(files.first()).fileName() : names.trimmed());
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

QString Cell(const QAbstractItemModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
}

}  // namespace

class EvaluationWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QProcess pmsim;
        pmsim.start(QStringLiteral(PMSIM_PATH),
                    {QStringLiteral("--colocation"), dir_.path(), QStringLiteral("--units"),
                     QStringLiteral("3"), QStringLiteral("--days"), QStringLiteral("2"),
                     QStringLiteral("--period"), QStringLiteral("60000"), QStringLiteral("--seed"),
                     QStringLiteral("7")});
        QVERIFY(pmsim.waitForFinished(60'000));
        QCOMPARE(pmsim.exitCode(), 0);
        QFile(dir_.filePath(QStringLiteral("record.csv")))
            .copy(dir_.filePath(QStringLiteral("second.csv")));
    }

    void chooseEvaluateAndSave() {
        testing_support::WindowFixture f;
        f.window->show();
        app::EvaluationWindow* window = openFromMenu(*f.window);
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());

        const QString record = dir_.filePath(QStringLiteral("record.csv"));
        const QString reference = dir_.filePath(QStringLiteral("reference.csv"));
        AnswerFileDialog({record, dir_.filePath(QStringLiteral("second.csv"))});
        QTest::mouseClick(window->findChild<QPushButton*>("evaluationAddRecords"), Qt::LeftButton);
        QCOMPARE(window->records().size(), 2);
        AnswerFileDialog({reference});
        QTest::mouseClick(window->findChild<QPushButton*>("evaluationChooseReference"),
                          Qt::LeftButton);
        QCOMPARE(window->findChild<QLineEdit*>("evaluationReference")->text(), reference);
        // The second record holds the same units again: one list, as it would be, keeps one.
        qDeleteAll(window->findChild<QListWidget*>("evaluationRecords")
                       ->findItems(dir_.filePath(QStringLiteral("second.csv")), Qt::MatchExactly));
        QCOMPARE(window->records(), QStringList{record});

        auto* save = window->findChild<QPushButton*>("evaluationSavePdf");
        QVERIFY(!save->isEnabled());
        QSignalSpy evaluated(window, &app::EvaluationWindow::evaluated);
        // Pressed from the keyboard, 评估 gives the focus up while it runs and takes it back.
        auto* run = window->findChild<QPushButton*>("evaluationRun");
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        run->setFocus();
        QVERIFY(run->hasFocus());
        QTest::keyClick(run, Qt::Key_Space);
        QVERIFY(window->evaluating());
        QVERIFY(!run->hasFocus());
        QVERIFY(evaluated.wait(60'000));
        QVERIFY(run->hasFocus());
        QVERIFY(save->isEnabled());
        QVERIFY(f.messages.notices.empty());

        // The table: every unit's figures and the group's, beside targets and marks.
        const QAbstractItemModel* table =
            window->findChild<QTableView*>("evaluationTable")->model();
        // 2 averagings × 2 quantities × (3 units × 6 figures + 6 of the group)
        QCOMPARE(table->rowCount(), 96);
        QCOMPARE(table->headerData(3, Qt::Horizontal).toString(), QStringLiteral("指标"));
        QCOMPARE(Cell(*table, 0, 0), QStringLiteral("1h"));
        QCOMPARE(Cell(*table, 0, 1), QStringLiteral("PM2.5"));
        QCOMPARE(Cell(*table, 0, 2), QStringLiteral("/dev/ttyPMSIM0@1"));
        QCOMPARE(Cell(*table, 0, 3), QStringLiteral("斜率"));
        QCOMPARE(Cell(*table, 0, 5), QStringLiteral("0.65 – 1.35"));
        QCOMPARE(Cell(*table, 0, 6), QStringLiteral("达标"));
        const evaluate::UnitMetrics& first =
            window->view().evaluation().averagings[0].quantities[0].units[0];
        QCOMPARE(Cell(*table, 0, 4), QString::number(first.fit->slope, 'f', 3));

        // The plots of the first averaging and quantity: the time series with the three units
        // and the reference, the uptime, and each unit's averages against the reference's.
        const QList<QCustomPlot*> plots = window->view().plots();
        QCOMPARE(plots.size(), 2 + 3);
        QCOMPARE(plots[0]->graphCount(), 4);
        QCOMPARE(plots[0]->graph(3)->data()->size(), 48);
        QCOMPARE(plots[2]->graph(0)->data()->size(), static_cast<int>(first.n));
        auto* section = window->findChild<QComboBox*>("evaluationSection");
        QCOMPARE(section->count(), 4);
        section->setCurrentIndex(3);
        QCOMPARE(window->view().plots()[0]->graph(3)->data()->size(), 2);  // two days

        const QString pdf = dir_.filePath(QStringLiteral("report.pdf"));
        QCOMPARE(window->savePdf(pdf), QString());
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30'000));
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("Pages:")));
        QVERIFY(f.messages.notices.empty());

        // A report that cannot be written: a message, without a wait, naming the file.
        const QString nowhere = dir_.filePath(QStringLiteral("none/report.pdf"));
        const QString message = window->savePdf(nowhere);
        QCOMPARE(f.messages.notices.size(), std::size_t{1});
        QCOMPARE(f.messages.notices[0].text, message);
        QVERIFY2(message.contains(nowhere), qPrintable(message));
    }

    // A record that cannot be read: the message names the file and its line, and no figure
    // of before is taken for the new inputs.
    void unreadableRecordIsNamed() {
        testing_support::WindowFixture f;
        app::EvaluationWindow* window = openFromMenu(*f.window);
        const QString bad = dir_.filePath(QStringLiteral("bad.csv"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("time,pm25\n2027-01-01 00:00,12\n");
        file.close();
        window->addRecords({bad});
        window->setReference(dir_.filePath(QStringLiteral("reference.csv")));
        QSignalSpy failed(window, &app::EvaluationWindow::evaluationFailed);
        window->evaluate();
        QVERIFY(failed.wait(60'000));
        QCOMPARE(f.messages.notices.size(), std::size_t{1});
        QVERIFY2(f.messages.notices[0].text.contains(bad + QStringLiteral(":1")),
                 qPrintable(f.messages.notices[0].text));
        QVERIFY(!window->findChild<QPushButton*>("evaluationSavePdf")->isEnabled());
    }

  private:
    static app::EvaluationWindow* openFromMenu(QWidget& main) {
        const QPoint pos(3, main.height() - 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, main.mapToGlobal(pos));
        QApplication::sendEvent(&main, &event);
        auto* menu = main.findChild<QMenu*>(QStringLiteral("mainContextMenu"));
        if (menu == nullptr)
            return nullptr;
        QAction* action = menu->findChild<QAction*>(QStringLiteral("actionEvaluate"));
        if (action == nullptr)
            return nullptr;
        action->trigger();
        menu->close();
        return main.findChild<app::EvaluationWindow*>(QStringLiteral("evaluationWindow"));
    }

    QTemporaryDir dir_;
};

QTEST_MAIN(EvaluationWindowTest)
#include "evaluation_window_test.moc"
