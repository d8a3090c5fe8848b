/*
 * Shows request totals, latencies and a count per verdict as labels that are found again by object
 * name. New data schedules a refresh, which reads the current figures from the shared statistics
 * object. A refresh while the view is hidden merely marks it stale, and showEvent() makes up for
 * it.
 */
#include "app/monitor/statistics_view.h"

#include <QCoreApplication>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "exchange/statistics.h"
#include "words/verdict_words.h"

namespace app {
namespace {

constexpr int kRefreshIntervalMs = 100;

// No value gives "-", so a missing latency cannot be taken for zero; 12.34 gives "12.3 ms".
QString Milliseconds(std::optional<double> ms) {
    return ms ? QStringLiteral("%1 ms").arg(*ms, 0, 'f', 1) : QStringLiteral("-");
}

}  // namespace

// The names given to the labels here must match those in refresh(), which passes over a name it
// does not find. The refresh at the end normally finds the view not yet visible, so the labels
// stay empty until it is first shown.
StatisticsView::StatisticsView(const exchange::Statistics& statistics, QWidget* parent)
    : QWidget(parent), statistics_(statistics) {
    auto* totals = new QGroupBox(QCoreApplication::translate("Statistics", "请求与应答"), this);
    auto* totalsForm = new QFormLayout(totals);
    addFigure(*totalsForm, QStringLiteral("requests"),
              QCoreApplication::translate("Statistics", "请求数"));
    addFigure(*totalsForm, QStringLiteral("good"),
              QCoreApplication::translate("Statistics", "正常应答"));
    addFigure(*totalsForm, QStringLiteral("rate"),
              QCoreApplication::translate("Statistics", "成功率"));
    auto* latency = new QGroupBox(QCoreApplication::translate("Statistics", "延迟"), this);
    auto* latencyForm = new QFormLayout(latency);
    addFigure(*latencyForm, QStringLiteral("latencyMin"),
              QCoreApplication::translate("Statistics", "最小"));
    addFigure(*latencyForm, QStringLiteral("latencyP50"), QStringLiteral("p50"));
    addFigure(*latencyForm, QStringLiteral("latencyP95"), QStringLiteral("p95"));
    addFigure(*latencyForm, QStringLiteral("latencyMax"),
              QCoreApplication::translate("Statistics", "最大"));
    auto* verdicts = new QGroupBox(QCoreApplication::translate("Statistics", "各结果次数"), this);
    auto* verdictForm = new QFormLayout(verdicts);
    // The same list drives the loop in refresh(), so each verdict with a row here also gets its
    // count there.
    for (const modbus::Verdict verdict : exchange::kCountedVerdicts) {
        addFigure(*verdictForm, QString::fromUtf8(modbus::VerdictKey(verdict)),
                  words::VerdictTitle(verdict, words::Wording::Translated));
    }

    auto* left = new QVBoxLayout;
    left->addWidget(totals);
    left->addWidget(latency);
    left->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(verdicts, 0, Qt::AlignTop);
    layout->addStretch(1);

    refresh_.setSingleShot(true);
    refresh_.setInterval(kRefreshIntervalMs);
    connect(&refresh_, &QTimer::timeout, this, &StatisticsView::refresh);
    refresh();
}

// Adding the row moves the label into the form's group box. It can still be found from this view
// because findChild() searches nested children too.
QLabel* StatisticsView::addFigure(QFormLayout& form, const QString& name, const QString& title) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form.addRow(QCoreApplication::translate("Statistics", "%1：").arg(title), label);
    return label;
}

// A pending refresh is left to run, so steady traffic cannot keep putting it off: calls at 0, 30
// and 80 ms give one refresh at 100 ms.
void StatisticsView::scheduleRefresh() {
    if (!refresh_.isActive())
        refresh_.start();
}

// Returns the text last written to the label, not the current statistic: it may lag behind while a
// refresh is pending or the view is hidden. An unknown name gives an empty string.
QString StatisticsView::figure(const QString& name) const {
    const auto* label = findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QString();
}

void StatisticsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_)
        refresh();
}

// Stopping the timer lets a direct call replace a pending refresh. When hidden, the labels keep
// their old text and stale_ stays set until a refresh runs while visible.
void StatisticsView::refresh() {
    refresh_.stop();
    // Hidden (another tab): shown again when it is seen.
    stale_ = !isVisible();
    if (stale_)
        return;
    // Looks a label up by name and sets its text. The rate is a fraction shown as a percentage, so
    // 0.9876 becomes "98.8 %"; with no requests it is "-", as there is nothing to take a share of.
    const auto set = [this](const QString& name, const QString& text) {
        if (auto* label = findChild<QLabel*>(name))
            label->setText(text);
    };
    set(QStringLiteral("requests"), QString::number(statistics_.requests()));
    set(QStringLiteral("good"), QString::number(statistics_.good()));
    set(QStringLiteral("rate"),
        statistics_.requests() == 0
            ? QStringLiteral("-")
            : QStringLiteral("%1 %").arg(statistics_.successRate() * 100.0, 0, 'f', 1));
    set(QStringLiteral("latencyMin"), Milliseconds(statistics_.latencyMinMs()));
    set(QStringLiteral("latencyP50"), Milliseconds(statistics_.latencyPercentileMs(50)));
    set(QStringLiteral("latencyP95"), Milliseconds(statistics_.latencyPercentileMs(95)));
    set(QStringLiteral("latencyMax"), Milliseconds(statistics_.latencyMaxMs()));
    for (const modbus::Verdict verdict : exchange::kCountedVerdicts) {
        set(QString::fromUtf8(modbus::VerdictKey(verdict)),
            QString::number(statistics_.count(verdict)));
    }
}

}  // namespace app
