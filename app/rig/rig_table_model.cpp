/*
 * Keeps a row of readings for each sensor and tells the view only of cells whose text or look has
 * changed. add() updates the row at once and widens a range of dirty rows; the flush timer then
 * compares that range with the texts last shown and emits one dataChanged. A second timer does the
 * same each second for the time since the last good reply, which ages by itself. rows_ and shown_
 * run in parallel, so they must grow and empty together.
 */
#include "app/rig/rig_table_model.h"

#include <algorithm>

#include "app/paint_coalescer.h"
#include "exchange/exchange.h"
#include "monitor_data/exchange_log_model.h"
#include "words/verdict_words.h"

namespace app {
namespace {

constexpr int kSinceGoodIntervalMs = 1000;

// A hang-up outranks the severity, which still holds what the last exchange left there.
RowLook LookOf(const RigRow& row) {
    if (row.gone)
        return RowLook::HangUp;
    switch (row.severity) {
        case modbus::Severity::Good:
            return RowLook::Good;
        case modbus::Severity::Warning:
            return RowLook::Warning;
        case modbus::Severity::Failed:
            break;
    }
    return RowLook::Failed;
}

QString QuantityName(modbus::Quantity quantity) {
    switch (quantity) {
        case modbus::Quantity::Pm25:
            return RigTableModel::tr("PM2.5");
        case modbus::Quantity::Pm10:
            return RigTableModel::tr("PM10");
        case modbus::Quantity::Temperature:
            return RigTableModel::tr("温度");
        case modbus::Quantity::Humidity:
            return RigTableModel::tr("湿度");
    }
    return {};
}

// A value never received gives an empty cell, not a zero; 12.34 is shown as 12.3.
QString Tenths(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 1) : QString();
}

}  // namespace

RigTableModel::RigTableModel(QObject* parent) : QAbstractTableModel(parent) {
    flush_.setSingleShot(true);
    flush_.setInterval(PaintCoalescer::kFrameInterval);
    connect(&flush_, &QTimer::timeout, this, &RigTableModel::flush);
    since_.setInterval(kSinceGoodIntervalMs);
    connect(&since_, &QTimer::timeout, this, &RigTableModel::tickSinceGood);
    since_.start();
}

// The new number is the row count before the insertion, and later calls to add() must use it for
// this sensor.
int RigTableModel::addSensor(const QString& label, const QString& port, int address,
                             const QList<exchange::QuantityLimit>& limits) {
    const int at = rows();
    beginInsertRows({}, at, at);
    RigRow row;
    row.label = label;
    row.port = port;
    row.address = address;
    row.limits = limits;
    rows_.push_back(std::move(row));
    shown_.emplace_back();
    // Needs both vectors to hold the row already. Recording the first texts here keeps the next
    // flush from reporting them as changes.
    remember(at);
    endInsertRows();
    return at;
}

void RigTableModel::clear() {
    beginResetModel();
    rows_.clear();
    shown_.clear();
    // The flush timer may still be running. With the old range left in place, flush() would index
    // rows that are gone.
    dirtyFirst_ = dirtyLast_ = -1;
    sinceDue_ = false;
    endResetModel();
}

// Clears what exchanges brought and keeps the label, port, address and limits, so the rows keep
// their numbers.
void RigTableModel::restart() {
    for (RigRow& row : rows_) {
        row.values = {};
        row.verdict.reset();
        row.severity = modbus::Severity::Good;
        row.statistics.clear();
        row.p95Ms.reset();
        row.breached.reset();
        row.lastGood = {};
        row.gone = false;
    }
    // Without rows there is no last cell for the signal's range.
    if (rows_.empty())
        return;
    // The view is told of the whole table below, so the shown texts are brought in line first; the
    // next flush then compares against the emptied cells.
    for (int r = 0; r < rows(); ++r)
        remember(r);
    emit dataChanged(index(0, 0), index(rows() - 1, ColumnCount - 1));
}

// Takes an exchange into its row without telling the view; markDirty() leaves that to the next
// flush. A number outside the table is ignored. A hang-up only sets the gone mark, so the last
// values stay readable, and a reconnection or any later exchange takes the mark off.
void RigTableModel::add(int at, const exchange::Exchange& exchange) {
    if (at < 0 || at >= rows())
        return;
    RigRow& row = rows_[static_cast<std::size_t>(at)];
    switch (exchange.kind) {
        case exchange::EntryKind::HangUp:
            row.gone = true;
            break;
        case exchange::EntryKind::Reconnected:
            row.gone = false;
            break;
        case exchange::EntryKind::Exchange:
            row.gone = false;
            row.statistics.add(exchange);
            row.verdict = exchange.judgement.verdict;
            row.severity = exchange.judgement.severity;
            // A reply whose values are not to be shown changes the verdict and the statistics, but
            // leaves the last values, their time and the breached limit as they were.
            if (exchange.judgement.showsValues()) {
                for (int q = 0; q < modbus::kQuantities; ++q) {
                    // A quantity missing from this reply keeps its earlier value.
                    if (auto value = exchange.value(static_cast<modbus::Quantity>(q)))
                        row.values[static_cast<std::size_t>(q)] = value;
                }
                row.lastGood = exchange.time;
                row.breached.reset();
                for (const exchange::QuantityLimit& limit : row.limits) {
                    const std::optional<double> value = exchange.value(limit.quantity);
                    // Both bounds are inside: with limits 0 to 35, a value of 35 passes and 35.1
                    // does not. Written as a negation, the test also counts a NaN as outside.
                    if (value && !(*value >= limit.min && *value <= limit.max)) {
                        row.breached = limit;
                        row.severity = modbus::Severity::Warning;
                        // The first breached limit in the list's order is the one shown.
                        break;
                    }
                }
            }
            break;
    }
    markDirty(at);
}

// One range covers all dirty rows: rows 9, 3 and 5 make 3 to 9, and the untouched rows between are
// compared for nothing. A first row of -1 means none is dirty.
void RigTableModel::markDirty(int row) {
    dirtyFirst_ = dirtyFirst_ < 0 ? row : std::min(dirtyFirst_, row);
    dirtyLast_ = std::max(dirtyLast_, row);
    // Left running when already started, so that a stream of exchanges cannot keep pushing the
    // flush back.
    if (!flush_.isActive())
        flush_.start();
}

// Called by the timer, by tickSinceGood() when no flush is due, and from outside to show the
// pending changes at once. It stops the timer because such calls come ahead of it.
void RigTableModel::flush() {
    flush_.stop();
    if (std::exchange(sinceDue_, false) && !rows_.empty())
        showChanges(0, rows() - 1, SinceGood, SinceGood);
    if (dirtyFirst_ < 0)
        return;
    for (int r = dirtyFirst_; r <= dirtyLast_; ++r) {
        RigRow& row = rows_[static_cast<std::size_t>(r)];
        // Must precede showChanges(), as the latency cell's text is made from this stored number.
        row.p95Ms = row.statistics.latencyPercentileMs(95);
    }
    // The range is emptied before the signal goes out, so a row marked dirty by a listener starts
    // a new range instead of being lost.
    const int first = std::exchange(dirtyFirst_, -1);
    const int last = std::exchange(dirtyLast_, -1);
    showChanges(first, last, 0, ColumnCount - 1);
}

void RigTableModel::tickSinceGood() {
    // With the next frame when one is due, so that the ticking adds no frame of its own.
    sinceDue_ = true;
    if (!flush_.isActive())
        flush();
}

// Compares each cell's fresh text with the one last shown and collects the differences in one
// rectangle. If PM2.5 (column 3) changes in row 2 and humidity (column 6) in row 5, the view hears
// of rows 2 to 5, columns 3 to 6. Nothing is emitted when nothing differs.
void RigTableModel::showChanges(int first, int last, int firstColumn, int lastColumn) {
    int top = -1;
    int bottom = -1;
    int left = ColumnCount;
    int right = -1;
    for (int r = first; r <= last; ++r) {
        const RigRow& row = rows_[static_cast<std::size_t>(r)];
        Shown& shown = shown_[static_cast<std::size_t>(r)];
        bool changed = false;
        for (int c = firstColumn; c <= lastColumn; ++c) {
            QString now = text(row, c);
            QString& before = shown.texts[static_cast<std::size_t>(c)];
            if (now == before)
                continue;
            before = std::move(now);
            left = std::min(left, c);
            right = std::max(right, c);
            changed = true;
        }
        // The look is every column's (kLookRole), though only the verdict shows it.
        const int look = lookCode(row);
        // Left alone in the pass over a single column: a look changes through add(), which marks
        // the row dirty, so a pass over all columns follows and reports it.
        if (look != shown.look && firstColumn == 0 && lastColumn == ColumnCount - 1) {
            shown.look = look;
            left = 0;
            right = ColumnCount - 1;
            changed = true;
        }
        if (changed) {
            top = top < 0 ? r : top;
            bottom = r;
        }
    }
    if (top >= 0)
        emit dataChanged(index(top, left), index(bottom, right));
}

// Takes the row's present state as shown, without a signal; the caller must tell the view itself.
void RigTableModel::remember(int at) {
    const RigRow& row = rows_[static_cast<std::size_t>(at)];
    Shown& shown = shown_[static_cast<std::size_t>(at)];
    shown.texts.resize(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        shown.texts[static_cast<std::size_t>(c)] = text(row, c);
    shown.look = lookCode(row);
}

// -1 stands for a row with neither a verdict nor a hang-up, which has no look yet.
int RigTableModel::lookCode(const RigRow& row) const {
    return row.verdict || row.gone ? static_cast<int>(LookOf(row)) : -1;
}

int RigTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows();
}

int RigTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString RigTableModel::VerdictWord(modbus::Verdict verdict) {
    return words::VerdictTitle(verdict, words::Wording::Translated);
}

QVariant RigTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows())
        return {};
    const RigRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::BackgroundRole)
        return index.column() == Verdict && (row.verdict || row.gone)
                   ? QVariant(RowColour(LookOf(row)))
                   : QVariant();
    if (role == kLookRole)
        return row.verdict || row.gone ? QVariant(lookCode(row)) : QVariant();
    // The numbers from the address on are aligned right; the verdict among them is words and keeps
    // the default.
    if (role == Qt::TextAlignmentRole && index.column() >= Address && index.column() != Verdict)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The view gets the address as a number; text() makes a string of it for the comparison in
    // showChanges().
    if (index.column() == Address)
        return row.address;
    return text(row, index.column());
}

QString RigTableModel::text(const RigRow& row, int column) const {
    switch (column) {
        case Label:
            return row.label;
        case Port:
            return row.port;
        case Address:
            return QString::number(row.address);
        case Pm25:
        case Pm10:
        case Temperature:
        case Humidity:
            // Rests on the four columns standing in the order of modbus::Quantity, by which add()
            // fills the array: Temperature is column 5, so 5 - 3 reads element 2.
            return Tenths(row.values[static_cast<std::size_t>(column - Pm25)]);
        case Verdict:
            if (row.gone)
                return tr("已断线");
            // The breach belongs to the last good reply and outlives it, so it is shown only while
            // the latest verdict is Ok; after a failed exchange the failure's own word appears.
            if (row.breached && row.verdict && *row.verdict == modbus::Verdict::Ok)
                return tr("%1 超出限值 %2:%3")
                    .arg(QuantityName(row.breached->quantity))
                    .arg(row.breached->min)
                    .arg(row.breached->max);
            return row.verdict ? VerdictWord(*row.verdict) : QString();
        case SuccessRate:
            // Before the first request there is no rate to show. Later a share of 0.985 reads as
            // 98.5 %.
            return row.statistics.requests() == 0
                       ? QString()
                       : QStringLiteral("%1 %").arg(row.statistics.successRate() * 100.0, 0, 'f',
                                                    1);
        case LatencyP95:
            return row.p95Ms ? QStringLiteral("%1 ms").arg(*row.p95Ms, 0, 'f', 1) : QString();
        case SinceGood: {
            if (!row.lastGood.isValid())
                return QString();
            // If the clock was set back, the last good reply lies in the future; the count then
            // stays at 0.
            const qint64 s =
                std::max<qint64>(0, row.lastGood.secsTo(QDateTime::currentDateTimeUtc()));
            // 59 is shown in seconds alone, 125 as 2 minutes and 5 seconds.
            return s < 60 ? tr("%1 秒").arg(s) : tr("%1 分 %2 秒").arg(s / 60).arg(s % 60);
        }
        default:
            return {};
    }
}

QVariant RigTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
        case Label:
            return tr("标签");
        case Port:
            return tr("串口");
        case Address:
            return tr("地址");
        case Pm25:
            return tr("PM2.5");
        case Pm10:
            return tr("PM10");
        case Temperature:
            return tr("温度");
        case Humidity:
            return tr("湿度");
        case Verdict:
            return tr("结果");
        case SuccessRate:
            return tr("成功率");
        case LatencyP95:
            return tr("延迟 p95");
        case SinceGood:
            return tr("距上次正常");
        default:
            return {};
    }
}

}  // namespace app
