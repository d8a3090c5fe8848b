#include "monitor_data/exchange_log_model.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaMethod>
#include <algorithm>
#include <array>
#include <cstring>

#include "exchange/exchange.h"
#include "words/verdict_words.h"

namespace app {
namespace {

constexpr int kFlushIntervalMs = 100;

QString Bounded(QString text, qsizetype chars) {
    if (text.size() > chars) {
        text.truncate(chars);
        text += QStringLiteral("…");
    }
    text.squeeze();
    return text;
}

RowLook LookOf(const exchange::Exchange& exchange) {
    switch (exchange.kind) {
        case exchange::EntryKind::HangUp:
            return RowLook::HangUp;
        case exchange::EntryKind::Reconnected:
            return RowLook::Reconnected;
        case exchange::EntryKind::Exchange:
            break;
    }
    switch (exchange.judgement.severity) {
        case modbus::Severity::Good:
            return RowLook::Good;
        case modbus::Severity::Warning:
            return RowLook::Warning;
        case modbus::Severity::Failed:
            break;
    }
    return RowLook::Failed;
}

}  // namespace

QColor RowColour(RowLook look) {
    switch (look) {
        case RowLook::Good:
            return {226, 244, 226};
        case RowLook::Warning:
            return {255, 243, 196};
        case RowLook::Failed:
            return {250, 214, 214};
        case RowLook::HangUp:
            return {214, 214, 250};
        case RowLook::Reconnected:
            return {214, 238, 250};
    }
    return {};
}

ExchangeLogModel::ExchangeLogModel(int capacity, QObject* parent)
    : QAbstractTableModel(parent), capacity_(std::max(capacity, 1)) {
    rows_.resize(static_cast<std::size_t>(capacity_));
    flush_.setSingleShot(true);
    flush_.setInterval(kFlushIntervalMs);
    connect(&flush_, &QTimer::timeout, this, &ExchangeLogModel::flush);
}

void ExchangeLogModel::add(const exchange::Exchange& exchange) {
    if (!followed()) {
        if (!pending_.empty())
            flush();  // what was gathered for a view gone since
        Fill(untoldSlot(), exchange);
        return;
    }
    Row row;
    Fill(row, exchange);
    pending_.push_back(std::move(row));
    // Only the last capacity_ exchanges can ever be shown.
    if (pending_.size() > 2 * static_cast<std::size_t>(capacity_))
        pending_.erase(pending_.begin(), pending_.end() - capacity_);
    if (!flush_.isActive())
        flush_.start();
}

void ExchangeLogModel::Fill(Row& row, const exchange::Exchange& exchange) {
    row.msecs = exchange.time.toMSecsSinceEpoch();
    Keep(row.request, exchange.request);
    Keep(row.reply, exchange.reply);
    // Words made from the kept frames alone are the exchange's own only when nothing was cut.
    row.wordLater = exchange.kind == exchange::EntryKind::Exchange && row.request.rest == 0 &&
                    row.reply.rest == 0 && exchange.unkeptBytes == 0;
    if (row.wordLater) {
        row.judgement = exchange.judgement;
        row.verdict = QString();
    } else {
        row.verdict = Bounded(exchange.shownDetail(), kKeptVerdictChars);
        row.judgement = {};
    }
    row.latencyMs = exchange.latencyMs.value_or(-1.0);
    row.look = LookOf(exchange);
}

// No view, no proxy and no index kept on the rows: a row goes into its slot at once, over the
// oldest when the ring is full, in that row's buffers, and there is nobody to tell of it.
ExchangeLogModel::Row& ExchangeLogModel::untoldSlot() {
    const auto capacity = static_cast<std::size_t>(capacity_);
    if (count_ < capacity)
        return rows_[(head_ + count_++) % capacity];
    Row& oldest = rows_[head_];
    head_ = (head_ + 1) % capacity;
    return oldest;
}

bool ExchangeLogModel::followed() const {
    static const std::array<QMetaMethod, 4> told{
        QMetaMethod::fromSignal(&QAbstractItemModel::rowsAboutToBeInserted),
        QMetaMethod::fromSignal(&QAbstractItemModel::rowsInserted),
        QMetaMethod::fromSignal(&QAbstractItemModel::rowsAboutToBeRemoved),
        QMetaMethod::fromSignal(&QAbstractItemModel::rowsRemoved),
    };
    if (connectedSinceLook_) {
        if (std::any_of(told.begin(), told.end(),
                        [this](const QMetaMethod& signal) { return isSignalConnected(signal); }))
            return true;
        connectedSinceLook_ = false;
    }
    return !persistentIndexList().isEmpty();
}

void ExchangeLogModel::connectNotify(const QMetaMethod& signal) {
    connectedSinceLook_ = true;
    QAbstractTableModel::connectNotify(signal);
}

void ExchangeLogModel::flush() {
    flush_.stop();
    if (pending_.empty())
        return;
    const auto capacity = static_cast<std::size_t>(capacity_);
    if (pending_.size() > capacity)
        pending_.erase(pending_.begin(), pending_.end() - capacity_);
    const std::size_t overflow =
        count_ + pending_.size() > capacity ? count_ + pending_.size() - capacity : 0;
    if (overflow > 0) {
        beginRemoveRows({}, 0, static_cast<int>(overflow) - 1);
        head_ = (head_ + overflow) % capacity;
        count_ -= overflow;
        endRemoveRows();
    }
    beginInsertRows({}, static_cast<int>(count_), static_cast<int>(count_ + pending_.size()) - 1);
    for (Row& row : pending_) {
        rows_[(head_ + count_) % capacity] = std::move(row);
        ++count_;
    }
    endInsertRows();
    pending_.clear();
}

void ExchangeLogModel::clear() {
    beginResetModel();
    pending_.clear();
    std::fill(rows_.begin(), rows_.end(), Row{});
    head_ = 0;
    count_ = 0;
    endResetModel();
}

void ExchangeLogModel::Keep(Frame& frame, const std::vector<std::uint8_t>& bytes) {
    const auto kept = std::min<qsizetype>(static_cast<qsizetype>(bytes.size()), kKeptBytes);
    // Into the room the frame has: a slot taken over keeps its buffer.
    frame.kept.resize(kept);
    if (kept > 0)
        std::memcpy(frame.kept.data(), bytes.data(), static_cast<std::size_t>(kept));
    frame.rest = static_cast<qsizetype>(bytes.size()) - kept;
}

QString ExchangeLogModel::Text(const Frame& frame) {
    QString text = QString::fromLatin1(frame.kept.toHex(' ').toUpper());
    if (frame.rest > 0)
        text += QCoreApplication::translate("ExchangeLog", " … 另有 %1 个字节").arg(frame.rest);
    return text;
}

std::size_t ExchangeLogModel::HeldBytes(const Row& row) {
    // Qt's arrays keep a header of about 16 bytes beside their capacity.
    constexpr std::size_t kHeader = 16;
    return static_cast<std::size_t>(row.request.kept.capacity() + row.reply.kept.capacity()) +
           static_cast<std::size_t>(row.verdict.capacity()) * sizeof(QChar) +
           row.judgement.registers.capacity() * sizeof(std::uint16_t) + 3 * kHeader;
}

std::size_t ExchangeLogModel::byteCount() const {
    std::size_t bytes = (rows_.capacity() + pending_.capacity()) * sizeof(Row);
    for (std::size_t i = 0; i < count_; ++i)
        bytes += HeldBytes(rowAt(static_cast<int>(i)));
    for (const Row& row : pending_)
        bytes += HeldBytes(row);
    return bytes;
}

int ExchangeLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(count_);
}

int ExchangeLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const ExchangeLogModel::Row& ExchangeLogModel::rowAt(int row) const {
    return rows_[(head_ + static_cast<std::size_t>(row)) % rows_.size()];
}

const QString& ExchangeLogModel::VerdictOf(const Row& row) {
    if (row.wordLater) {
        const auto bytes = [](const Frame& frame) {
            return std::span(reinterpret_cast<const std::uint8_t*>(frame.kept.constData()),
                             static_cast<std::size_t>(frame.kept.size()));
        };
        row.verdict = Bounded(words::VerdictText(row.judgement, bytes(row.request),
                                                 bytes(row.reply), 0, words::Wording::Translated),
                              kKeptVerdictChars);
        row.wordLater = false;
    }
    return row.verdict;
}

QVariant ExchangeLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = rowAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case Time:
                    return QDateTime::fromMSecsSinceEpoch(row.msecs).toLocalTime().toString(
                        QStringLiteral("HH:mm:ss.zzz"));
                case Request:
                    return Text(row.request);
                case Reply:
                    return Text(row.reply);
                case Verdict:
                    return VerdictOf(row);
                case Latency:
                    return row.latencyMs < 0 ? QString() : QString::number(row.latencyMs, 'f', 1);
                default:
                    return {};
            }
        case Qt::BackgroundRole:
            return RowColour(row.look);
        case Qt::ToolTipRole:
            return index.column() == Verdict ? QVariant(VerdictOf(row)) : QVariant();
        case kFailureRole:
            return row.look == RowLook::Failed || row.look == RowLook::HangUp ||
                   row.look == RowLook::Reconnected;
        case kLookRole:
            return static_cast<int>(row.look);
        default:
            return {};
    }
}

QVariant ExchangeLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
        case Time:
            return QCoreApplication::translate("ExchangeLog", "时间");
        case Request:
            return QCoreApplication::translate("ExchangeLog", "请求");
        case Reply:
            return QCoreApplication::translate("ExchangeLog", "应答");
        case Verdict:
            return QCoreApplication::translate("ExchangeLog", "结果");
        case Latency:
            return QCoreApplication::translate("ExchangeLog", "延迟 (ms)");
        default:
            return {};
    }
}

void FailuresOnlyFilter::setFailuresOnly(bool on) {
    if (on == failuresOnly_)
        return;
    failuresOnly_ = on;
    invalidateRowsFilter();
}

bool FailuresOnlyFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!failuresOnly_)
        return true;
    return sourceModel()
        ->index(sourceRow, 0, sourceParent)
        .data(ExchangeLogModel::kFailureRole)
        .toBool();
}

}  // namespace app
