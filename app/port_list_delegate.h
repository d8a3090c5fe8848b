#pragma once

#include <QStyledItemDelegate>

class QComboBox;

namespace app {

// The role of a port entry that holds the text naming its device and adapter.
constexpr int kPortDescriptionRole = Qt::UserRole + 1;

// The port list's drop-down shows each entry ("COM1") with the device and adapter it names;
// the entry's own text, and so the closed list, stay as they are.
class PortListDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // What the drop-down shows for an entry.
    static QString shownText(const QModelIndex& index);

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Gives each entry of the list its description (also as its tooltip) and makes the
// drop-down wide enough for the longest; the list's own width stays as the layout gives it.
void DescribeEntries(QComboBox& combo, const QStringList& descriptions);

}  // namespace app
