/*
 * Serves a vector of metric rows to Qt's views as a flat, read-only table. The rows come in whole
 * through setRows(); the header texts and their count come from report::MetricTexts, while data()
 * fixes by number which field stands in which column, so the two have to change together.
 */
#include "app/evaluation/metric_table_model.h"

#include <QBrush>
#include <QColor>

namespace app {

// Replaces the whole table as a model reset: views drop their indexes and selection and read
// everything again, so the swap has to stay between the two calls.
void MetricTableModel::setRows(std::vector<report::MetricRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int MetricTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MetricTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(report::MetricTexts::headers().size());
}

QVariant MetricTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const report::MetricRow& row = rows_[static_cast<std::size_t>(index.row())];
    constexpr int kMarkColumn = 6;
    if (role == Qt::ForegroundRole && index.column() == kMarkColumn) {
        switch (row.mark) {
            case evaluate::Mark::Met:
                return QBrush(QColor(20, 130, 40));
            case evaluate::Mark::NotMet:
                return QBrush(QColor(200, 30, 30));
            case evaluate::Mark::NotApplicable:
                return QBrush(QColor(110, 110, 110));
        }
    }
    // Foreground requests for the other columns end here too, and keep the view's own colour.
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
        case 0:
            return row.averaging;
        case 1:
            return row.quantity;
        case 2:
            return row.subject;
        case 3:
            return row.metric;
        case 4:
            return row.value;
        case 5:
            return row.target;
        case kMarkColumn:
            return report::MetricTexts::mark(row.mark);
        default:
            return {};
    }
}

QVariant MetricTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // Row numbers count from one: section 0 reads 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    const QStringList headers = report::MetricTexts::headers();
    return section < headers.size() ? QVariant(headers[section]) : QVariant();
}

}  // namespace app
