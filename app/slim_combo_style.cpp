/*
 * Narrows a combo box's arrow to 9 pixels and widens its edit field by the same amount, in
 * left-to-right layouts only.
 */
#include "app/slim_combo_style.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOptionComplex>

namespace app {
namespace {

constexpr int kButtonWidth = 9;

}  // namespace

// A style of its own beneath: the proxy owns it, and the application's stays untouched.
SlimComboStyle::SlimComboStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

QRect SlimComboStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl subControl, const QWidget* widget) const {
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    if (control != CC_ComboBox || option->direction != Qt::LeftToRight)
        return rect;
    // The base class is named because calling this override for the arrow would recurse without
    // end. An arrow 17 pixels wide gives 8 to spare: its left edge and the field's right edge both
    // move 8 pixels right.
    const int spare =
        QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget).width() -
        kButtonWidth;
    if (spare <= 0)
        return rect;
    if (subControl == SC_ComboBoxArrow)
        rect.setLeft(rect.left() + spare);
    else if (subControl == SC_ComboBoxEditField)
        rect.setRight(rect.right() + spare);
    return rect;
}

}  // namespace app
