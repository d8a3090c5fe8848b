#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <memory>
#include <optional>

namespace app {

// Draws the rig's cells as QStyledItemDelegate does, but lays out each distinct text once:
// 64 sensors redrawn five times a second show the same few hundred strings again and
// again, and shaping them anew on every frame (and once more for the header's fit to
// contents) was most of the window's work. The text still comes from the model's data(),
// so what a cell shows and what a screen reader reads stay one.
class RigCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit RigCellDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    struct Laid {
        QTextLayout layout;  // one line, from the left
        qreal width = 0;
        int height = 0;
        std::optional<QSize> hint;  // the base delegate's, asked once
    };
    Laid& laidOut(const QStyleOptionViewItem& option) const;

    mutable QHash<QString, std::shared_ptr<Laid>> laid_;
    mutable QFont font_;
};

}  // namespace app
