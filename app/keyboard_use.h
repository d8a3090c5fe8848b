#pragma once

class QWidget;

namespace app {

// Return and Enter press the focused push button of window, as Space does (outside a
// dialog Qt's buttons take Space alone).
void PressButtonsWithEnter(QWidget& window);
// Shift+F10 and the menu key ask for window's context menu at the focused control, as a
// right-click on it would: window's customContextMenuRequested.
void OpenContextMenuByKeys(QWidget& window);

}  // namespace app
