#pragma once

class QLabel;
class QWidget;

namespace Ui {
class frmMain;
}

namespace app {

// Gives each control of the form the name a person reads beside it, for screen readers:
// the label at its left becomes its buddy, a box between two words takes its word, the
// counters say what they count. Nothing drawn changes.
void NameFormControls(Ui::frmMain& ui);

// control is read by label's text, without the colon that ends it; label becomes its buddy.
void NameByLabel(QLabel& label, QWidget& control);

}  // namespace app
