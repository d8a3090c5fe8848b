// The evaluation's PDF report, read back with poppler's tools as a reader of the file would.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "report/pdf_report.h"
#include "support/small_evaluation.h"

namespace {

// Starts the program without a shell, waits up to 60 s and hands back what it printed. When that
// fails, the text begins with "failed: " and goes on with the program's error output, so a caller
// needs no check of its own: its search for expected text fails, and callers that print the text
// show why.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// One report is written in initTestCase and read by the tests after it, so a test must leave path_
// and evaluation_ as they are. A failure in initTestCase keeps Qt Test from running the others.
class ReportTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("report.pdf"));
        evaluation_ = testing_support::SmallEvaluation();
        // An empty string means the report was written; otherwise it is the error text, which
        // QCOMPARE then prints.
        QCOMPARE(report::WritePdfReport(evaluation_, path_), QString());
    }

    // The first page with what was judged and the table, then each averaging and quantity
    // on pages of its own.
    void pagesOfEachAveragingAndQuantity() {
        const QString info = Run(QStringLiteral("pdfinfo"), {path_});
        const QRegularExpressionMatch pages =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        QVERIFY2(pages.hasMatch(), qPrintable(info));
        // One first page and at least one for each of two averagings times two quantities: 1 + 2 ×
        // 2 = 5. A lower bound, so a section may run on to further pages.
        QVERIFY(pages.captured(1).toInt() >= 5);
        // The "-" sends the text to standard output, which is where Run picks it up.
        const QString text = Run(QStringLiteral("pdftotext"), {path_, QStringLiteral("-")});
        for (const char* heading : {"PM2.5 · 1h", "PM10 · 1h", "PM2.5 · 24h", "PM10 · 24h"})
            QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);
    }

    // A row holds words parted by "|", and each of them has to be in the text; a word can
    // therefore not contain "|" itself.
    void textIsSearchable_data() {
        QTest::addColumn<QString>("words");
        QTest::newRow("version") << QStringLiteral("pmtest " PMTEST_VERSION);
        QTest::newRow("labels") << QStringLiteral("north|south|east|silent");
        QTest::newRow("unit ids") << QStringLiteral("/dev/ttyUSB0@1|/dev/ttyUSB1@2");
        QTest::newRow("reference") << QStringLiteral("reference.csv");
        QTest::newRow("targets' source") << QStringLiteral("US EPA");
        QTest::newRow("metrics") << QStringLiteral("斜率|截距|R²|在线率|RMSE|NRMSE|SD|CV");
        QTest::newRow("marks") << QStringLiteral("达标|未达标");
        QTest::newRow("lines") << QStringLiteral("1:1|拟合");
        QTest::newRow("no fit") << QStringLiteral("有效区间不足，无法拟合");
    }
    void textIsSearchable() {
        QFETCH(QString, words);
        const QString text = Run(QStringLiteral("pdftotext"), {path_, QStringLiteral("-")});
        for (const QString& word : words.split(QLatin1Char('|')))
            QVERIFY2(text.contains(word), qPrintable(word));
    }

    // Each unit with a fit has its equation and R² beside its scatter, in every averaging.
    void fitEquations() {
        const QString text = Run(QStringLiteral("pdftotext"), {path_, QStringLiteral("-")});
        int fits = 0;
        for (const evaluate::AveragingResult& averaging : evaluation_.averagings) {
            for (const evaluate::QuantityResult& result : averaging.quantities) {
                for (const evaluate::UnitMetrics& unit : result.units) {
                    if (!unit.fit)
                        continue;
                    ++fits;
                    // Must follow the report's own format to the letter, three decimals included:
                    // a slope of 1.0384 is looked for as "y = 1.038x".
                    const QString slope = QStringLiteral("y = %1x").arg(unit.fit->slope, 0, 'f', 3);
                    const QString r2 = QStringLiteral("R² = %1").arg(unit.fit->rSquared, 0, 'f', 3);
                    QVERIFY2(text.contains(slope), qPrintable(slope));
                    QVERIFY2(text.contains(r2), qPrintable(r2));
                }
            }
        }
        // Without this count the test would pass on an evaluation with no fits at all, as units
        // without one are skipped above.
        QCOMPARE(fits, 12);  // three units of four, two quantities, two averagings
    }

    // The plots are lines and text, not pictures.
    void noRasterImages() {
        const QStringList lines = Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path_})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // pdfimages prints these two lines even when it finds no picture, and one more for each it
        // finds, so a single picture would make it 3.
        QCOMPARE(lines.size(), 2);  // the heading and its rule
    }

    // The folder does not exist, and the writer has to report that in the system's words, not
    // create the folder.
    void unwritablePathWritesNothing() {
        const QString path = dir_.filePath(QStringLiteral("no such folder/report.pdf"));
        const QString error = report::WritePdfReport(evaluation_, path);
        QVERIFY(error.contains(QStringLiteral("No such file or directory")));
        QVERIFY(!QFile::exists(path));
    }

  private:
    QTemporaryDir dir_;
    evaluate::Evaluation evaluation_;
    QString path_;
};

QTEST_MAIN(ReportTest)
#include "report_test.moc"
