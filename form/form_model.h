#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "modbus/reply_kind.h"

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

    // The last value of each value box, as the box shows it, and whether the last
    // measurement renewed it (a stale value shows grey).
    struct Value {
        QString text;
        bool fresh = false;
    };
    const Value& value(int box) const { return values_[static_cast<std::size_t>(box)]; }
    // A good reply's value for a box: fresh.
    void renewValue(int box, const QString& text);
    // A measurement that did not renew the box.
    void markStale(int box);
    // The boxes renewed or marked since the last call, one bit a box; the caller tells
    // valuesChanged() once for them.
    void valuesDone();
    // The address a reply reported, for both address boxes.
    void reportAddress(int address) { emit addressReported(address); }

    // The form's text fields, as typed: the handlers read them here, never from a widget.
    enum class Field {
        StationID,       // 设备地址 txtStationID
        FunID,           // 功能码 txtFunID
        StartAdd,        // 超始地址 txtStartID
        DataLength,      // 数据长度 txtDataLength
        CurrentAddress,  // txtSetID_0
        NewAddress,      // txtSetID_1
        TimerSet,        // the period Text1 (txtTimerSet)
    };
    static constexpr int kFields = 7;
    const QString& field(Field f) const { return fields_[static_cast<std::size_t>(f)]; }
    // The field's number (form::NumberIn of its text), read once when the text changes.
    std::optional<double> number(Field f) const { return numbers_[static_cast<std::size_t>(f)]; }
    // Tells fieldChanged() only when the text differs, so a widget bound both ways settles.
    void setField(Field f, const QString& text);

    // The serial port as the form sees it.
    struct Port {
        bool open = false;
        QString device;  // the device of the open port
        int rate = 9600;
        bool operator==(const Port&) const = default;
    };
    const Port& port() const { return port_; }
    void setPort(const Port& port);
    // The entries chosen in the port list (entry i is COM(i + 1), -1 none) and the rate list
    // (its text), as the lists show them.
    int portChoice() const { return portChoice_; }
    void setPortChoice(int index) { portChoice_ = index; }
    const QString& rateChoice() const { return rateChoice_; }
    void setRateChoice(const QString& text) { rateChoice_ = text; }

  signals:
    void requestCountChanged(std::int64_t count);
    void receiveCountChanged(std::int32_t count);
    void findApplied(int address, int baud);
    // boxes: one bit a value box that was renewed or marked stale.
    void valuesChanged(int boxes);
    void addressReported(int address);
    void fieldChanged(form::FormModel::Field field, const QString& text);
    void portChanged(const form::FormModel::Port& port);

  private:
    std::int64_t requestCount_ = 0;
    std::int32_t receiveCount_ = 0;
    std::array<Value, modbus::kValueBoxes> values_;
    int changedBoxes_ = 0;
    std::array<QString, kFields> fields_;
    std::array<std::optional<double>, kFields> numbers_;
    Port port_;
    int portChoice_ = -1;
    QString rateChoice_;
};

}  // namespace form
