#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QTimer>
#include <array>
#include <optional>
#include <vector>

#include "exchange/rig.h"
#include "exchange/statistics.h"
#include "modbus/exchange_judge.h"

namespace exchange {
struct Exchange;
}

namespace app {

// One sensor of the rig as its row shows it: who it is, its latest good values, its last
// verdict and its statistics since the rig started.
struct RigRow {
    QString label;
    QString port;  // the device path
    int address = 0;
    std::array<std::optional<double>, modbus::kQuantities> values{};
    std::optional<modbus::Verdict> verdict;
    modbus::Severity severity = modbus::Severity::Good;
    // The rig file's limits for it: a good reply with a value outside one is a warning.
    QList<exchange::QuantityLimit> limits;
    std::optional<exchange::QuantityLimit> breached;  // of the last good reply
    exchange::Statistics statistics;
    std::optional<double> p95Ms;  // kept at each flush: a percentile scans the histogram
    QDateTime lastGood;           // when the last good reply's request was written
    bool gone = false;            // its port hung up
};

// 多路测试's table: a row per sensor. Exchanges change the rows at once; the view hears of
// them in batches at the eye's rate, so that 64 sensors polled back to back cost one
// repaint of the changed rows every frame, not one per exchange.
class RigTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column {
        Label,
        Port,
        Address,
        Pm25,
        Pm10,
        Temperature,
        Humidity,
        Verdict,
        SuccessRate,
        LatencyP95,
        SinceGood,
        ColumnCount
    };
    // The verdict's look (RowLook as int) on every column of a row.
    static constexpr int kLookRole = Qt::UserRole + 1;

    explicit RigTableModel(QObject* parent = nullptr);

    // A new row at the end; returns its number.
    int addSensor(const QString& label, const QString& port, int address,
                  const QList<exchange::QuantityLimit>& limits = {});
    void clear();
    // The sensor's exchange (an entry of the line too: a hang-up marks it gone).
    void add(int row, const exchange::Exchange& exchange);
    // The rows' statistics and values start again (a new start of the rig).
    void restart();
    // Shows what is pending now.
    void flush();
    const RigRow& row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int rows() const { return static_cast<int>(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The word of a verdict, as the row shows it.
    static QString VerdictWord(modbus::Verdict verdict);

  private:
    // What a row's cells last told the view: a frame repaints only the cells that differ.
    struct Shown {
        std::vector<QString> texts;
        int look = -1;
    };
    void markDirty(int row);
    void tickSinceGood();
    QString text(const RigRow& row, int column) const;
    int lookCode(const RigRow& row) const;
    // The cells of rows first to last whose text or look differ from what was shown; the
    // view hears of them as one range.
    void showChanges(int first, int last, int firstColumn, int lastColumn);
    void remember(int row);

    std::vector<RigRow> rows_;
    std::vector<Shown> shown_;
    int dirtyFirst_ = -1;
    int dirtyLast_ = -1;
    QTimer flush_;
    // "time since the last good reply" moves on without exchanges.
    QTimer since_;
    bool sinceDue_ = false;
};

}  // namespace app
