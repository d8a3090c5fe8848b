/*
 * Joins an entry's text and its stored description into one line for the drop-down, and sizes the
 * popup with that same string, so the measured width matches what is painted.
 */
#include "app/port_list_delegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>

namespace app {
namespace {

const QString kSeparator = QStringLiteral("   ");
// Room for the item's own margins and the focus frame.
constexpr int kItemMargins = 24;

}  // namespace

QString PortListDelegate::shownText(const QModelIndex& index) {
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString description = index.data(kPortDescriptionRole).toString();
    return description.isEmpty() ? text : text + kSeparator + description;
}

void PortListDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    // The base call fills in the entry's plain text, so the replacement has to come after it.
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = shownText(index);
}

void DescribeEntries(QComboBox& combo, const QStringList& descriptions) {
    QAbstractItemView* view = combo.view();
    // Repeated calls reuse the delegate already in place; a new one is owned by the view.
    if (!qobject_cast<PortListDelegate*>(view->itemDelegate()))
        view->setItemDelegate(new PortListDelegate(view));
    int widest = 0;
    const QFontMetrics metrics(view->font());
    for (int i = 0; i < combo.count(); ++i) {
        const QString description = descriptions.value(i);
        // Stored before measuring, because shownText() reads it back from the model. An index past
        // the end of descriptions yields an empty string.
        combo.setItemData(i, description, kPortDescriptionRole);
        combo.setItemData(i, description, Qt::ToolTipRole);
        widest = std::max(widest, metrics.horizontalAdvance(
                                      PortListDelegate::shownText(combo.model()->index(i, 0))));
    }
    view->setMinimumWidth(widest + kItemMargins + view->verticalScrollBar()->sizeHint().width());
}

}  // namespace app
