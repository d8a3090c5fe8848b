/*
 * Gives a window's buttons the Enter key and its context menu a keyboard request, the one through
 * an event filter, the other through shortcuts. The helper objects are children of the window and
 * go with it.
 */
#include "app/keyboard_use.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace app {
namespace {

class EnterPressesButton : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the number pad carries KeypadModifier, which is masked out; Ctrl+Enter and the
        // like go on to the button unfiltered.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = static_cast<QPushButton*>(watched);
        if (button->isEnabled())
            button->click();
        return true;
    }
};

}  // namespace

// Reaches the buttons, at any depth, that exist at the time of the call, so it belongs after the
// window is built.
void PressButtonsWithEnter(QWidget& window) {
    auto* filter = new EnterPressesButton(&window);
    for (QPushButton* button : window.findChildren<QPushButton*>())
        button->installEventFilter(filter);
}

void OpenContextMenuByKeys(QWidget& window) {
    const auto request = [&window] {
        const QWidget* focus = window.focusWidget();
        // Without a focused control inside the window, its centre serves. A 100 by 20 control
        // placed at (10, 30) in the window has its centre at (49, 9), which maps to (59, 39).
        const QPoint at = focus != nullptr && window.isAncestorOf(focus)
                              ? focus->mapTo(&window, focus->rect().center())
                              : window.rect().center();
        emit window.customContextMenuRequested(at);
    };
    for (const QKeySequence& keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        auto* shortcut = new QShortcut(keys, &window);
        QObject::connect(shortcut, &QShortcut::activated, &window, request);
    }
}

}  // namespace app
