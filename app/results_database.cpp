/*
 * Turns the tracker's finished exchanges into one run per database URL. setUrl() closes the run
 * under way and opens a sink for the next, onExchange() feeds both the sink and the running
 * statistics, and endRun() condenses those statistics into a single unit result. Whether a run is
 * open is told by sink_ alone: while it is null, exchanges and place changes are ignored.
 */
#include "app/results_database.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSysInfo>

#include "results/results_sink.h"

namespace app {
namespace {

const QString kSettingKey = QStringLiteral("results/database");

// Each call opens the store afresh; a written value reaches the file at the latest when the
// temporary is destroyed.
QSettings WindowSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("pmtest"),
                     QStringLiteral("pmtest"));
}

}  // namespace

ResultsDatabase::ResultsDatabase(exchange::ExchangeTracker& tracker, QObject* parent)
    : QObject(parent) {
    connect(&tracker, &exchange::ExchangeTracker::finished, this, &ResultsDatabase::onExchange);
}

ResultsDatabase::~ResultsDatabase() {
    endRun();
}

QString ResultsDatabase::rememberedUrl() {
    return WindowSettings().value(kSettingKey).toString();
}

QString ResultsDatabase::url() const {
    return url_;
}

bool ResultsDatabase::setUrl(const QString& url, bool remember) {
    std::optional<results::DatabaseUrl> parsed;
    if (!url.isEmpty()) {
        QString error;
        // Parsed before anything is touched, so an invalid address leaves the current run, URL and
        // remembered setting as they were.
        parsed = results::ParseDatabaseUrl(url, error);
        if (!parsed) {
            emit message(tr("结果数据库地址无效：%1").arg(error));
            return false;
        }
    }
    // Must precede clearing the statistics below, since the old run's result is computed from
    // them.
    endRun();
    url_ = url;
    if (remember)
        WindowSettings().setValue(kSettingKey, url);
    if (!parsed)
        return true;
    statistics_.clear();
    // Sent counts as already told, so the tellPlace() after begin() stays silent unless the
    // outcome is already something else.
    toldPlace_ = static_cast<int>(results::SinkOutcome::Place::Sent);
    sink_ = std::make_unique<results::ResultsSink>(*parsed);
    connect(sink_.get(), &results::ResultsSink::placeChanged, this, &ResultsDatabase::tellPlace);
    results::RunInfo run;
    run.runId = results::ResultsSink::newRunId();
    run.station = QSysInfo::machineHostName();
    run.command = QStringLiteral("pmtest");
    run.options = QStringLiteral("[]");
    run.toolVersion = QStringLiteral(PMTEST_VERSION);
    run.startedAt = QDateTime::currentDateTimeUtc();
    sink_->begin(run);
    tellPlace();
    return true;
}

void ResultsDatabase::onExchange(const exchange::Exchange& exchange) {
    // Entries of another kind, such as line events, are neither counted nor stored.
    if (!sink_ || exchange.kind != exchange::EntryKind::Exchange)
        return;
    statistics_.add(exchange);
    lastPort_ = exchange.port;
    lastAddress_ = exchange.address();
    sink_->addExchange(0, exchange);
}

void ResultsDatabase::endRun() {
    if (!sink_)
        return;
    const exchange::Statistics& s = statistics_;
    results::UnitResult unit;
    unit.port = lastPort_;
    unit.address = lastAddress_;
    unit.requests = s.requests();
    unit.good = s.good();
    unit.latencyP50Ms = s.latencyPercentileMs(50);
    unit.latencyP95Ms = s.latencyPercentileMs(95);
    // A run without requests is not good, though 0 equals 0. With 10 requests, 10 good finish with
    // 0 and 9 good with 3.
    const bool good = s.requests() > 0 && s.good() == s.requests();
    unit.verdict = QLatin1String(good ? results::kUnitPassed : results::kUnitCommunicationFailed);
    unit.reason = QStringLiteral("%1 of %2 exchanges good").arg(s.good()).arg(s.requests());
    // The window's session ends well when every exchange it made was good.
    sink_->finish(good ? 0 : 3, {unit});
    sink_.reset();
}

void ResultsDatabase::tellPlace() {
    if (!sink_)
        return;
    const results::SinkOutcome& outcome = sink_->outcome();
    // Only a change of place is announced; a new reason for the same place stays quiet.
    if (static_cast<int>(outcome.place) == toldPlace_)
        return;
    toldPlace_ = static_cast<int>(outcome.place);
    emit message(stateText());
}

QString ResultsDatabase::stateText() const {
    // A URL without an open run yields an empty text, not the notice that no database is set.
    if (!sink_)
        return url_.isEmpty() ? tr("未设置结果数据库") : QString();
    const results::SinkOutcome& outcome = sink_->outcome();
    switch (outcome.place) {
        case results::SinkOutcome::Place::Sent:
            return tr("结果已发送至 %1").arg(url_);
        case results::SinkOutcome::Place::Kept:
            return tr("结果数据库无法写入，结果暂存本地（%1），稍后发送：%2")
                .arg(outcome.spoolPath, outcome.reason.simplified());
        case results::SinkOutcome::Place::Lost:
            return tr("结果无法保存：%1").arg(outcome.reason.simplified());
    }
    return {};
}

}  // namespace app
