#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QColor>
#include <QSortFilterProxyModel>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "modbus/exchange_judge.h"

namespace exchange {
struct Exchange;
}

namespace app {

// How a row of the exchange table looks.
enum class RowLook { Good, Warning, Failed, HangUp, Reconnected };
QColor RowColour(RowLook look);

// 通讯记录: the last exchanges in a ring buffer, oldest first. New exchanges are gathered
// and shown at most ten times a second while a view follows them, so that fast polling does
// not relayout the table on every reply. A row keeps the bytes, not their text, and of a long frame
// only its first bytes and the count of the rest, so that a line full of noise cannot fill the
// memory.
class ExchangeLogModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { Time, Request, Reply, Verdict, Latency, ColumnCount };
    // True for a failed exchange or a line event: the rows the failures-only filter keeps.
    static constexpr int kFailureRole = Qt::UserRole + 1;
    static constexpr int kLookRole = Qt::UserRole + 2;
    static constexpr int kDefaultCapacity = 10000;
    // The bytes of a frame a row keeps, and the characters of its verdict.
    static constexpr int kKeptBytes = 256;
    static constexpr int kKeptVerdictChars = 320;

    explicit ExchangeLogModel(int capacity = kDefaultCapacity, QObject* parent = nullptr);

    void add(const exchange::Exchange& exchange);
    // Shows the gathered exchanges now.
    void flush();
    void clear();
    int capacity() const { return capacity_; }
    // The memory the rows hold, shown and gathered, their slots included.
    std::size_t byteCount() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  protected:
    void connectNotify(const QMetaMethod& signal) override;

  private:
    struct Frame {
        QByteArray kept;     // the first kKeptBytes
        qsizetype rest = 0;  // the bytes past them
    };
    struct Row {
        qint64 msecs = 0;
        Frame request;
        Frame reply;
        // The verdict's words, made when the row is first shown: most rows never are. A row
        // whose frames were cut, or a line event, has them made at once.
        mutable QString verdict;
        mutable bool wordLater = false;
        modbus::Judgement judgement;  // what the words are made of, with the frames
        double latencyMs = -1;        // negative: none
        RowLook look = RowLook::Good;
    };
    const Row& rowAt(int row) const;
    static const QString& VerdictOf(const Row& row);
    // True while a view or proxy follows the rows, or an index is kept on them.
    bool followed() const;
    Row& untoldSlot();
    static void Fill(Row& row, const exchange::Exchange& exchange);
    static void Keep(Frame& frame, const std::vector<std::uint8_t>& bytes);
    static QString Text(const Frame& frame);
    static std::size_t HeldBytes(const Row& row);

    int capacity_;
    std::vector<Row> rows_;  // a ring of capacity_ slots: row i is at (head_ + i) % capacity_
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::vector<Row> pending_;
    QTimer flush_;
    // Whatever connected to the model since followed() last found nobody to tell: only then
    // are the row signals looked at again.
    mutable bool connectedSinceLook_ = true;
};

// 只显示失败: keeps the failed exchanges and the line events.
class FailuresOnlyFilter : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFailuresOnly(bool on);
    bool failuresOnly() const { return failuresOnly_; }

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    bool failuresOnly_ = false;
};

}  // namespace app
