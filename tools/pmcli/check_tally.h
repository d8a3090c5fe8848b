#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "exchange/exchange.h"
#include "sensor_limits.h"

namespace pmcli {

// One sensor's check: its exchanges judged against its limits, and the verdict with its
// reason. check keeps one for its sensor, or one per sensor of a rig.
class CheckTally {
  public:
    struct Worst {
        Limit limit;
        double value = 0;
        double margin = 0;
        int exchange = 0;
    };
    struct Result {
        bool passed = false;
        bool valueFailed = false;
        bool commFailed = false;
        QString word;  // PASS or FAIL
        QString reason;
    };

    explicit CheckTally(QList<Limit> limits = {}) : limits_(std::move(limits)) {}

    // The check's fields of a json line: its result word, exchanges, good ones, reason and
    // worst value (name, value, bounds and the exchange it came in).
    void addJson(QJsonObject& line, const QString& word, const QString& reason) const;

    void add(const exchange::Exchange& exchange);
    // stopped: cut short before count exchanges were made.
    Result result(bool stopped, int count) const;

    int exchanges() const { return exchanges_; }
    int good() const { return good_; }
    const std::optional<Worst>& worst() const { return worst_; }

  private:
    QList<Limit> limits_;
    int exchanges_ = 0;
    int good_ = 0;
    std::optional<Worst> worst_;
    // The first exchange that was not good: its number, key and text.
    int firstBad_ = 0;
    QString firstBadText_;
    // A value the sensor cannot have, when no limit was given for it.
    int outOfRange_ = 0;
    QString outOfRangeText_;
};

// "pm25 12.3 µg/m³"
QString ValueWithUnit(modbus::Quantity quantity, double value);
// "0:50"
QString Bounds(const Limit& limit);

}  // namespace pmcli
