#include "form/form_model.h"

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

}  // namespace form
