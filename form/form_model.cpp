#include "form/form_model.h"

#include "form/field_numbers.h"

namespace form {

FormModel::FormModel(QObject* parent) : QObject(parent) {}

// A count set again to what it is still tells its widget: the restart of polling writes "1"
// into both counters, whatever they showed.
void FormModel::setRequestCount(std::int64_t count) {
    requestCount_ = count;
    emit requestCountChanged(count);
}

void FormModel::setReceiveCount(std::int32_t count) {
    receiveCount_ = count;
    emit receiveCountChanged(count);
}

void FormModel::renewValue(int box, const QString& text) {
    Value& v = values_[static_cast<std::size_t>(box)];
    v.text = text;
    v.fresh = true;
    changedBoxes_ |= 1 << box;
}

void FormModel::markStale(int box) {
    values_[static_cast<std::size_t>(box)].fresh = false;
    changedBoxes_ |= 1 << box;
}

void FormModel::valuesDone() {
    const int boxes = changedBoxes_;
    changedBoxes_ = 0;
    if (boxes != 0)
        emit valuesChanged(boxes);
}

void FormModel::setField(Field f, const QString& text) {
    QString& held = fields_[static_cast<std::size_t>(f)];
    if (held == text)
        return;
    held = text;
    numbers_[static_cast<std::size_t>(f)] = NumberIn(text);
    emit fieldChanged(f, text);
}

void FormModel::setPort(const Port& port) {
    if (port_ == port)
        return;
    port_ = port;
    emit portChanged(port_);
}

}  // namespace form
