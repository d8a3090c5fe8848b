#pragma once

#include <QList>
#include <QTimer>
#include <vector>

#include "check_tally.h"
#include "command.h"
#include "database_options.h"
#include "exchange/rig_scheduler.h"
#include "exchange/statistics.h"
#include "record/recorder.h"
#include "rig_options.h"

namespace pmcli {

// What read, check and soak share over several sensors: the rig's scheduler, its ports'
// messages and the end of the work. Every output names the sensor: its label, or
// PORT@ADDRESS; csv and json rows carry port, address and label.
class RigPollCommand : public Command {
    Q_OBJECT

  public:
    // rounds > 0: each sensor read that many times; otherwise for durationMs.
    RigPollCommand(SensorsToPoll sensors, int rounds, qint64 durationMs, QObject* parent = nullptr);
    void start() override;
    void stop(int signalNumber) override;
    // Also keeps the run's results in a database: a result per sensor, under its place in
    // the rig and its label, and with options.exchanges every exchange.
    void setDatabase(const DatabaseOptions& options, const QString& command);

  protected:
    virtual bool prepare() { return true; }
    virtual void judged(const exchange::SensorKey& sensor, const exchange::Exchange& exchange) = 0;
    // What a sensor's result says beyond its counts: its verdict and reason, its worst value.
    virtual void describeUnit(const exchange::SensorKey& sensor, results::UnitResult& unit) const {
        Q_UNUSED(sensor);
        Q_UNUSED(unit);
    }
    virtual void lineEvent(const exchange::Exchange&) {}
    // The summary and the exit code; stopped: by a signal.
    virtual int summarize(bool stopped) = 0;
    int rounds() const { return rounds_; }
    // The longest sensor name, for the text's columns.
    int nameWidth() const;

    SensorsToPoll sensors_;
    exchange::RigScheduler scheduler_;

  private:
    void end(bool stopped, int stopSignal = 0);
    void finishWith(int code);
    std::vector<results::UnitResult> unitResults() const;

    std::optional<DatabaseOptions> database_;
    QString command_;
    std::unique_ptr<results::ResultsSink> sink_;
    std::vector<exchange::Statistics> unitStatistics_;
    int rounds_;
    qint64 durationMs_;
    bool ended_ = false;
};

// read: each exchange, its sensor first.
class RigReadCommand : public RigPollCommand {
    Q_OBJECT

  public:
    using RigPollCommand::RigPollCommand;

  protected:
    bool prepare() override;
    void judged(const exchange::SensorKey& sensor, const exchange::Exchange& exchange) override;
    int summarize(bool stopped) override;

  private:
    int exchanges_ = 0;
    int bad_ = 0;
};

// check: a PASS or FAIL line per sensor, then the rig's.
class RigCheckCommand : public RigPollCommand {
    Q_OBJECT

  public:
    RigCheckCommand(SensorsToPoll sensors, const QList<Limit>& limits, int count,
                    QObject* parent = nullptr);

  protected:
    void judged(const exchange::SensorKey& sensor, const exchange::Exchange& exchange) override;
    int summarize(bool stopped) override;
    void describeUnit(const exchange::SensorKey& sensor, results::UnitResult& unit) const override;

  private:
    std::vector<CheckTally> tallies_;
    // Each sensor's verdict, once summarized.
    std::vector<CheckTally::Result> results_;
};

// soak: each sensor's statistics beside the totals, and one record of every sensor.
class RigSoakCommand : public RigPollCommand {
    Q_OBJECT

  public:
    RigSoakCommand(SensorsToPoll sensors, qint64 durationMs, QString recordPath,
                   QObject* parent = nullptr);

  protected:
    bool prepare() override;
    void judged(const exchange::SensorKey& sensor, const exchange::Exchange& exchange) override;
    void lineEvent(const exchange::Exchange& entry) override;
    int summarize(bool stopped) override;

  private:
    QString recordPath_;
    record::Recorder recorder_;
    qint64 rowsOffered_ = 0;
    QString recordError_;
    std::vector<exchange::Statistics> statistics_;
    exchange::Statistics total_;
};

// --limit NAME=MIN:MAX as a rig's limit.
Limit LimitFrom(const exchange::QuantityLimit& limit);

}  // namespace pmcli
