#include "app/modal_messages.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace app {
namespace {

QMessageBox::Icon IconOf(const form::Message& message) {
    return message.warning ? QMessageBox::Warning : QMessageBox::NoIcon;
}

}  // namespace

ModalMessages::ModalMessages(QWidget& parent, QString applicationTitle)
    : parent_(parent), applicationTitle_(std::move(applicationTitle)) {}

void ModalMessages::show(const form::Message& message) {
    QMessageBox box(IconOf(message), message.title.isEmpty() ? applicationTitle_ : message.title,
                    message.text, QMessageBox::Ok, &parent_);
    ++open_;
    box.exec();  // runs a nested event loop: serial events and ticks arrive in it
    --open_;
}

void ModalMessages::notify(const form::Message& message) {
    // Over the window the user is in (the monitor, when its button failed), not a dialog
    // that would take the box with it when it goes. No exec(): the caller returns at once
    // and the ticks keep their own event loop.
    QWidget* over = QApplication::activeWindow();
    if (over == nullptr || qobject_cast<QDialog*>(over) != nullptr)
        over = &parent_;
    auto* box = new QMessageBox(IconOf(message),
                                message.title.isEmpty() ? applicationTitle_ : message.title,
                                message.text, QMessageBox::Ok, over != nullptr ? over : &parent_);
    box->setObjectName(QStringLiteral("notice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();  // window-modal
}

}  // namespace app
