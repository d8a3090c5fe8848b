/*
 * Searches a line for sensors by sending one request at a time through the runner. start() sends
 * the first; after that the scan moves only when the runner reports a finished exchange, and
 * onFinished() uses step_ to interpret it and choose the next request. At each baud rate the
 * address read comes first, then the probes, with a values read put in after each new find.
 * running_ guards the handlers, so runner signals that arrive outside a scan are ignored.
 */
#include "exchange/sensor_scanner.h"

#include <QTimer>
#include <algorithm>

#include "exchange/exchange_runner.h"
#include "serial/line_settings.h"
#include "serial/serial_port.h"

namespace exchange {

int ScanPlan::steps() const {
    // The 1 is the address read. Four rates with addresses 1 to 247 give 4 * 248 = 992 steps,
    // without a range 4. The values reads are not counted, as their number is not known
    // beforehand.
    const int perBaud = 1 + (firstAddress > 0 ? lastAddress - firstAddress + 1 : 0);
    return static_cast<int>(bauds.size()) * perBaud;
}

SensorScanner::SensorScanner(ExchangeRunner& runner, QObject* parent)
    : QObject(parent), runner_(runner) {
    connect(&runner_, &ExchangeRunner::finished, this, &SensorScanner::onFinished);
    connect(&runner_, &ExchangeRunner::hungUp, this, [this](const QString& reason) {
        if (!running_)
            return;
        emit failed(reason);
        finish(true);
    });
}

void SensorScanner::start(const ScanPlan& plan) {
    plan_ = plan;
    finds_.clear();
    running_ = true;
    baudIndex_ = 0;
    done_ = 0;
    garbled_ = 0;
    runner_.setTimeoutMs(plan_.timeoutMs);
    if (plan_.bauds.isEmpty()) {
        // Deferred so that finished() comes after start() has returned. A cancel() in between
        // clears running_, and finish() then does nothing, so finished() is not emitted twice.
        QTimer::singleShot(0, this, [this] { finish(false); });
        return;
    }
    emit progress(0, plan_.steps(), plan_.bauds.front());
    if (!startBaud())
        return;
}

void SensorScanner::cancel() {
    if (!running_)
        return;
    // Cleared before abandon(), so that a signal raised by ending the open exchange cannot advance
    // the scan.
    running_ = false;
    runner_.abandon();
    QTimer::singleShot(0, this, [this] { emit finished(true); });
}

void SensorScanner::finish(bool cancelled) {
    if (!running_)
        return;
    running_ = false;
    runner_.abandon();
    emit finished(cancelled);
}

bool SensorScanner::startBaud() {
    const int baud = plan_.bauds.at(baudIndex_);
    // The rate is set before the request goes out. A refused rate ends the whole scan, not only
    // this rate: failed() first, then finished(true).
    if (!runner_.port().setSettings(serial::SettingsTextFor(baud))) {
        emit failed(runner_.port().errorString());
        finish(true);
        return false;
    }
    step_ = Step::AddressRead;
    runner_.send(AddressRead());
    return true;
}

bool SensorScanner::known(int address) const {
    const int baud = plan_.bauds.at(baudIndex_);
    return std::any_of(finds_.begin(), finds_.end(),
                       [&](const ScanFind& f) { return f.address == address && f.baud == baud; });
}

void SensorScanner::onFinished(const exchange::Exchange& exchange) {
    if (!running_)
        return;
    emit exchangeFinished(exchange);
    const modbus::Judgement& j = exchange.judgement;
    const bool answered = j.verdict != modbus::Verdict::NoReply;
    const bool good = j.showsValues();
    if (answered && !good && j.verdict != modbus::Verdict::Exception)
        ++garbled_;
    const int baud = plan_.bauds.at(baudIndex_);

    switch (step_) {
        case Step::AddressRead:
            ++done_;
            emit progress(done_, plan_.steps(), baud);
            // One below the range, because sendProbeOrNextBaud() increments before it probes: a
            // range from 1 starts at 0.
            address_ = plan_.firstAddress - 1;
            if (good && j.address && !known(*j.address)) {
                finds_.append({*j.address, baud, {}});
                step_ = Step::Values;
                runner_.send(ValuesRead(*j.address));
                return;
            }
            sendProbeOrNextBaud();
            return;
        case Step::Probe:
            ++done_;
            emit progress(done_, plan_.steps(), baud);
            // Any checksummed answer from that address is a device there, an exception or a
            // frame with another byte count too; a frame from another address is not.
            if ((good || j.verdict == modbus::Verdict::Exception ||
                 j.verdict == modbus::Verdict::ByteCount) &&
                !known(address_)) {
                finds_.append({address_, baud, {}});
                step_ = Step::Values;
                runner_.send(ValuesRead(static_cast<std::uint8_t>(address_)));
                return;
            }
            sendProbeOrNextBaud();
            return;
        case Step::Values: {
            // The last find is the device this read went to, since each find is appended just
            // before its values read is sent. It is announced even when the read fails, with its
            // values left empty.
            ScanFind& find = finds_.last();
            if (good) {
                for (int q = 0; q < modbus::kQuantities; ++q)
                    find.values[q] = j.value(static_cast<modbus::Quantity>(q));
            }
            emit found(find);
            sendProbeOrNextBaud();
            return;
        }
    }
}

void SensorScanner::sendProbeOrNextBaud() {
    if (plan_.firstAddress > 0 && address_ < plan_.lastAddress) {
        ++address_;
        step_ = Step::Probe;
        if (known(address_)) {
            // Already found by the read at 250: counted, not asked again.
            ++done_;
            // Counting the skipped address lets done_ still reach steps(). With 5 already found,
            // the step after 4 counts 5 and probes 6.
            sendProbeOrNextBaud();
            return;
        }
        runner_.send(ProbeRead(static_cast<std::uint8_t>(address_)));
        return;
    }
    ++baudIndex_;
    if (baudIndex_ >= plan_.bauds.size()) {
        finish(false);
        return;
    }
    emit progress(done_, plan_.steps(), plan_.bauds.at(baudIndex_));
    // The result needs no check: on failure startBaud() has already ended the scan.
    startBaud();
}

}  // namespace exchange
