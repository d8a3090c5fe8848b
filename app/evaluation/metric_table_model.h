#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "report/metric_rows.h"

namespace app {

// The figures of an evaluation beside their targets and marks, one row a figure, as the
// report's table has them.
class MetricTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<report::MetricRow> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<report::MetricRow> rows_;
};

}  // namespace app
