#pragma once

#include <QList>
#include <QTimer>
#include <memory>
#include <optional>

#include "check_tally.h"
#include "command.h"
#include "database_options.h"
#include "exchange/statistics.h"
#include "measurement_poller.h"
#include "record/recorder.h"
#include "sensor_limits.h"

namespace pmcli {

// What read, check and soak share: the line, the poller and the end of the work.
class PollCommand : public Command {
    Q_OBJECT

  public:
    PollCommand(const CommonOptions& options, int count, qint64 durationMs, int intervalMs,
                QObject* parent = nullptr);
    void start() override;
    void stop(int signalNumber) override;
    // Also keeps the run's results in a database: the unit's result, and with
    // options.exchanges every exchange.
    void setDatabase(const DatabaseOptions& options, const QString& command);

  protected:
    virtual bool prepare() { return true; }
    virtual void judged(const exchange::Exchange& exchange) = 0;
    // The summary of what was done and the exit code; stopped: by a signal or a hang-up,
    // before the work was done.
    virtual int summarize(bool stopped) = 0;
    // The requests asked for; 0 for a duration.
    int count() const { return count_; }
    // What the unit's result says beyond its counts: the reason, the worst value.
    virtual void describeUnit(results::UnitResult& unit) const { Q_UNUSED(unit); }

    CommonOptions options_;
    Line line_;
    MeasurementPoller poller_;

  private:
    void end(bool stopped, int stopSignal = 0);
    void finishWith(int code);
    results::UnitResult unitResult(int code) const;

    std::optional<DatabaseOptions> database_;
    QString command_;
    std::unique_ptr<results::ResultsSink> sink_;
    exchange::Statistics unitStatistics_;
    QString devicePath_;
    QString adapter_;

    int count_;
    qint64 durationMs_;
    int intervalMs_;
    bool ended_ = false;
};

// read: prints each exchange.
class ReadCommand : public PollCommand {
    Q_OBJECT

  public:
    using PollCommand::PollCommand;

  protected:
    bool prepare() override;
    void judged(const exchange::Exchange& exchange) override;
    int summarize(bool stopped) override;

  private:
    int exchanges_ = 0;
    int bad_ = 0;
};

// check: one PASS or FAIL line for the production line.
class CheckCommand : public PollCommand {
    Q_OBJECT

  public:
    CheckCommand(const CommonOptions& options, QList<Limit> limits, int count, int intervalMs,
                 QObject* parent = nullptr);

  protected:
    void judged(const exchange::Exchange& exchange) override;
    int summarize(bool stopped) override;
    void describeUnit(results::UnitResult& unit) const override;

  private:
    CheckTally tally_;
    // The verdict's line, once summarized.
    QString reason_;
};

// soak: polls for a duration, then the statistics.
class SoakCommand : public PollCommand {
    Q_OBJECT

  public:
    SoakCommand(const CommonOptions& options, qint64 durationMs, int intervalMs, QString recordPath,
                QObject* parent = nullptr);

  protected:
    bool prepare() override;
    void judged(const exchange::Exchange& exchange) override;
    int summarize(bool stopped) override;

  private:
    void showProgress();

    QString recordPath_;
    record::Recorder recorder_;
    // Rows given to the record, and why it stopped before the end (empty while it holds them).
    qint64 rowsOffered_ = 0;
    QString recordError_;
    exchange::Statistics statistics_;
    QTimer progress_;
    bool progressDrawn_ = false;
};

}  // namespace pmcli
