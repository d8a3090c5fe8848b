#pragma once

#include <QObject>
#include <cstdint>

namespace form {

// The form's state that its widgets show, kept apart from them: the handlers change it here
// and the widgets bind to its signals, so that nothing is read back from a widget's text.
class FormModel : public QObject {
    Q_OBJECT

  public:
    explicit FormModel(QObject* parent = nullptr);

    // lblCounter: the requests written in this count's run.
    std::int64_t requestCount() const { return requestCount_; }
    void setRequestCount(std::int64_t count);
    void countRequest() { setRequestCount(requestCount_ + 1); }

    // lblErrCounter: the requests of this run whose reply raised a receive event.
    std::int32_t receiveCount() const { return receiveCount_; }
    void setReceiveCount(std::int32_t count);

    // A sensor found by the scan, for 设备地址 and the rate list.
    void applyFind(int address, int baud) { emit findApplied(address, baud); }

  signals:
    void requestCountChanged(std::int64_t count);
    void receiveCountChanged(std::int32_t count);
    void findApplied(int address, int baud);

  private:
    std::int64_t requestCount_ = 0;
    std::int32_t receiveCount_ = 0;
};

}  // namespace form
