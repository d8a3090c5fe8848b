#pragma once

#include <QProxyStyle>

namespace app {

// The application's style with a slimmer drop-down button for the form's lists: at the
// form's width of 57 pixels the style's own button leaves the text field too little room
// for "无校验" or "COM25". The field gains what the button gives up.
class SlimComboStyle : public QProxyStyle {
  public:
    SlimComboStyle();

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget) const override;
};

}  // namespace app
