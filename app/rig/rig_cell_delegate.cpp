#include "app/rig/rig_cell_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLine>

namespace app {
namespace {

// Values, rates and times recur, so few texts are kept; a table showing ever new ones
// starts again past this many.
constexpr qsizetype kMostTexts = 4096;
// Wider than any cell: a line laid out once is drawn in a cell of any width.
constexpr int kLongestLine = 1 << 20;

QStyle* StyleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// A cell that needs more than one line of text on its background (an icon, a check box,
// wrapping) goes the base delegate's way.
bool PlainText(const QStyleOptionViewItem& option) {
    return (option.features & ~QStyleOptionViewItem::Alternate) == QStyleOptionViewItem::HasDisplay;
}

}  // namespace

RigCellDelegate::RigCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

RigCellDelegate::Laid& RigCellDelegate::laidOut(const QStyleOptionViewItem& option) const {
    if (option.font != font_ || laid_.size() >= kMostTexts) {
        laid_.clear();
        font_ = option.font;
    }
    std::shared_ptr<Laid>& laid = laid_[option.text];
    if (!laid) {
        // As the style lays out a line that does not wrap.
        laid = std::make_shared<Laid>();
        laid->layout.setText(option.text);
        laid->layout.setFont(option.font);
        // Else each draw shapes the text again.
        laid->layout.setCacheEnabled(true);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(option.direction);
        laid->layout.setTextOption(textOption);
        laid->layout.beginLayout();
        QTextLine line = laid->layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(kLongestLine);
            line.setPosition(QPointF(0, 0));
            laid->width = line.naturalTextWidth();
        }
        laid->layout.endLayout();
        laid->height = laid->layout.boundingRect().size().toSize().height();
    }
    return *laid;
}

QSize RigCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!PlainText(opt))
        return QStyledItemDelegate::sizeHint(option, index);
    Laid& laid = laidOut(opt);
    if (!laid.hint)
        laid.hint =
            StyleOf(opt)->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
    return *laid.hint;
}

void RigCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = StyleOf(opt);
    if (!PlainText(opt)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        return;
    }
    // Without an icon or a check box the text has the whole cell, less the margins the
    // style keeps on either side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    const Laid& laid = laidOut(opt);
    if (laid.width > textRect.width() || opt.direction != Qt::LeftToRight) {
        // Too narrow, the style elides it; or read from the right.
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        return;
    }
    // Background, selection and focus as the style draws them; then the text, in the pen the
    // style would take, where the style would put it.
    QStyleOptionViewItem frame = opt;
    frame.text.clear();
    frame.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &frame, painter, opt.widget);
    if (opt.text.isEmpty())
        return;
    QPalette::ColorGroup group =
        opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const Qt::Alignment across = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    qreal x = textRect.x();
    if (across & Qt::AlignRight)
        x += textRect.width() - laid.width;
    else if (across & Qt::AlignHCenter)
        x += (textRect.width() - laid.width) / 2;
    const int y = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                      QSize(textRect.width(), laid.height), textRect)
                      .top();
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(
        group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    laid.layout.draw(painter, QPointF(x, y));
    painter->restore();
}

}  // namespace app
