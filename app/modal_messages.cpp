#include "app/modal_messages.h"

#include <QMessageBox>

namespace app {

ModalMessages::ModalMessages(QWidget& parent, QString applicationTitle)
    : parent_(parent), applicationTitle_(std::move(applicationTitle)) {}

void ModalMessages::show(const form::Message& message) {
    QMessageBox box(message.warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    message.title.isEmpty() ? applicationTitle_ : message.title, message.text,
                    QMessageBox::Ok, &parent_);
    ++open_;
    box.exec();  // runs a nested event loop: serial events and ticks arrive in it
    --open_;
}

}  // namespace app
