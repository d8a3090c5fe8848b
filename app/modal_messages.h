#pragma once

#include <QString>
#include <QWidget>

#include "form/window_seams.h"

namespace app {

// The window's message boxes, with an OK button and the window's caption as title where a
// message has none of its own: the form's own messages modal, every other one window-modal
// without a wait of its own.
class ModalMessages : public form::MessageBoxes {
  public:
    ModalMessages(QWidget& parent, QString applicationTitle);

    void show(const form::Message& message) override;
    bool showing() const override { return open_ > 0; }
    void notify(const form::Message& message) override;

  private:
    QWidget& parent_;
    QString applicationTitle_;
    int open_ = 0;
};

}  // namespace app
