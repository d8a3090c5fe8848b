/*
 * Runs three commands that print their results as text, CSV or JSON and report an exit code
 * through done(). Listing ports completes within start(), while scanning and changing an address
 * open a line and go on through signals from the scanner or the runner. Those two funnel
 * completion and stopping into their own end(), where ended_ lets only the first call through. A
 * line that fails to open skips end(), so just the error is printed and no result.
 */
#include "other_commands.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSerialPortInfo>
#include <algorithm>
#include <cstdio>

#include "exit_codes.h"
#include "reasons.h"
#include "sensor_limits.h"
#include "serial/port_directory.h"
#include "words/port_words.h"

namespace pmcli {
namespace {

// Queued, so done() is emitted from the event loop after the caller has returned, even when
// start() fails at once. As the command is the context object, the call is dropped if the command
// is destroyed first.
void Finish(Command* command, int code) {
    QMetaObject::invokeMethod(
        command, [command, code] { emit command->done(code); }, Qt::QueuedConnection);
}

QString SerialNumberOf(const QString& path) {
    const QSerialPortInfo info(path);
    return info.isNull() ? QString() : info.serialNumber();
}

// Quotes a field only when it holds a comma or a quote, and doubles the quotes inside: a"b becomes
// "a""b". The text is taken by value because replace() changes it in place.
QString CsvField(QString text) {
    if (!text.contains(',') && !text.contains('"'))
        return text;
    return '"' + text.replace('"', QStringLiteral("\"\"")) + '"';
}

}  // namespace

void PortsCommand::start() {
    QList<serial::PortEntry> ports = serial::ListPorts();
    if (format_ == Format::Csv)
        PrintResult(QStringLiteral("port,device,description,serial"));
    for (qsizetype i = 0; i < ports.size(); ++i) {
        // The number is the place in the list counted from 1, not a property of the port, so it
        // can shift when the list changes.
        const QString com = QStringLiteral("COM%1").arg(i + 1);
        ports[i].description = words::PortEntryDescription(ports[i], words::Wording::Translated);
        const QString serialNumber = SerialNumberOf(ports[i].path);
        switch (format_) {
            case Format::Text:
                // All four strings go into one arg() call, so a %1 inside a description is printed
                // as it stands and not filled in.
                PrintResult(QStringLiteral("%1\t%2\t%3\t%4")
                                .arg(com, ports[i].path, ports[i].description, serialNumber));
                break;
            case Format::Csv:
                PrintResult(QStringList{com, CsvField(ports[i].path),
                                        CsvField(ports[i].description), CsvField(serialNumber)}
                                .join(','));
                break;
            case Format::Json:
                PrintResult(JsonLine(QJsonObject{{"port", com},
                                                 {"device", ports[i].path},
                                                 {"description", ports[i].description},
                                                 {"serial", serialNumber}}));
                break;
        }
    }
    // An empty list is a good result too.
    Finish(this, kExitGood);
}

// The scanner is built on the runner inside line_, so line_ must stay declared before scanner_ in
// the class.
ScanCommand::ScanCommand(const CommonOptions& options, const exchange::ScanPlan& plan,
                         QObject* parent)
    : Command(parent), options_(options), plan_(plan), scanner_(line_.runner) {
    connect(&scanner_, &exchange::SensorScanner::failed, this, [this](const QString& reason) {
        // A failure is only noted and printed here. The command ends through end(), which then
        // refuses kExitGood even if sensors were found.
        failed_ = true;
        PrintMessage(reason);
    });
    connect(&scanner_, &exchange::SensorScanner::finished, this, [this](bool) { end(0); });
    if (ProgressShown()) {
        connect(&scanner_, &exchange::SensorScanner::progress, this,
                [this](int done, int total, int baud) {
                    // The carriage return draws each update over the last one. There is no
                    // newline, so the text is flushed by hand, and progressDrawn_ tells end() that
                    // there is something to erase.
                    std::fprintf(stderr, "\rscanning at %d baud: %d of %d ", baud, done, total);
                    std::fflush(stderr);
                    progressDrawn_ = true;
                });
    }
}

void ScanCommand::start() {
    if (ended_)
        return;  // stopped before it started
    QString error;
    if (!line_.open(options_, error)) {
        PrintMessage(error);
        // Set here because end() is bypassed; a later stop() then does nothing and done() is not
        // emitted twice.
        ended_ = true;
        Finish(this, kExitCommunication);
        return;
    }
    // The header waits until the line is open, so a failed open leaves no result output.
    if (options_.format == Format::Csv)
        PrintResult(QStringLiteral("address,bauds,pm25,pm10,temperature,humidity"));
    scanner_.start(plan_);
}

void ScanCommand::stop(int signalNumber) {
    if (ended_)
        return;
    // Scanning is cancelled before the finds are read; what was found so far is still printed.
    scanner_.cancel();
    end(signalNumber);
}

void ScanCommand::print(const Sensor& sensor) {
    const exchange::ScanFind& find = sensor.find;
    QStringList bauds;
    for (const int baud : sensor.bauds)
        bauds << QString::number(baud);
    switch (options_.format) {
        case Format::Text: {
            QString line =
                QStringLiteral("address %1  baud %2").arg(find.address).arg(bauds.join(','));
            for (int q = 0; q < modbus::kQuantities; ++q) {
                const auto quantity = static_cast<modbus::Quantity>(q);
                // A quantity without a value is left out of the text line.
                if (find.values[q]) {
                    line += QStringLiteral("  %1 %2 %3")
                                .arg(QuantityName(quantity), TenthsText(*find.values[q]),
                                     QuantityUnit(quantity));
                }
            }
            PrintResult(line);
            break;
        }
        case Format::Csv: {
            // Blank-separated, so that the field needs no quotes.
            QStringList fields{QString::number(find.address), bauds.join(' ')};
            // A missing value keeps its place as an empty field, so the later columns stay under
            // their headings.
            for (const auto& v : find.values)
                fields << (v ? TenthsText(*v) : QString());
            PrintResult(fields.join(','));
            break;
        }
        case Format::Json: {
            QJsonArray baudArray;
            for (const int baud : sensor.bauds)
                baudArray.append(baud);
            QJsonObject o{{"address", find.address}, {"bauds", baudArray}};
            for (int q = 0; q < modbus::kQuantities; ++q) {
                // Values are held in tenths: 235 is written as 23.5. Dividing by 10.0 keeps the
                // fraction, and a missing value becomes null so that the key is always present.
                o[QuantityName(static_cast<modbus::Quantity>(q))] =
                    find.values[q] ? QJsonValue(*find.values[q] / 10.0) : QJsonValue();
            }
            PrintResult(JsonLine(o));
            break;
        }
    }
}

void ScanCommand::end(int stopSignal) {
    if (ended_)
        return;
    ended_ = true;
    // Returns to the start of the progress line and erases it, so that the output below doesn't
    // run into it.
    if (progressDrawn_)
        std::fputs("\r\033[K", stderr);
    // One sensor per address, in the order first found, with each rate it answered at.
    QList<Sensor> sensors;
    for (const exchange::ScanFind& find : scanner_.finds()) {
        // Finds of address 1 at 9600, address 2 at 9600 and address 1 at 19200 give two sensors:
        // address 1 with both rates, then address 2 with one.
        auto same = std::find_if(sensors.begin(), sensors.end(),
                                 [&](const Sensor& s) { return s.find.address == find.address; });
        if (same == sensors.end()) {
            sensors.append({find, {find.baud}});
            continue;
        }
        if (!same->bauds.contains(find.baud))
            same->bauds.append(find.baud);
        // The first find may have come without values; a later one at another rate then supplies
        // them. Values already there are kept.
        const bool hasValues = std::any_of(same->find.values.begin(), same->find.values.end(),
                                           [](const auto& v) { return v.has_value(); });
        if (!hasValues)
            same->find.values = find.values;
    }
    for (const Sensor& sensor : sensors)
        print(sensor);
    const qsizetype found = sensors.size();
    PrintMessage(QStringLiteral("%1 sensor%2 found%3")
                     .arg(found)
                     .arg(found == 1 ? "" : "s")
                     .arg(stopSignal != 0 ? QStringLiteral(", stopped") : QString()));
    line_.port.setPortOpen(false);
    // A signal decides the exit code whatever was found. Otherwise a good exit needs at least one
    // sensor and no reported failure.
    if (stopSignal != 0)
        Finish(this, ExitForSignal(stopSignal));
    else
        Finish(this, found > 0 && !failed_ ? kExitGood : kExitCommunication);
}

SetAddressCommand::SetAddressCommand(const CommonOptions& options, int newAddress, QObject* parent)
    : Command(parent), options_(options), newAddress_(newAddress) {
    connect(&line_.runner, &exchange::ExchangeRunner::finished, this,
            &SetAddressCommand::onFinished);
    connect(&line_.runner, &exchange::ExchangeRunner::hungUp, this, [this](const QString& reason) {
        end(kExitCommunication, QStringLiteral("the line hung up: %1").arg(reason));
    });
}

void SetAddressCommand::start() {
    if (ended_)
        return;  // stopped before it started
    QString error;
    if (!line_.open(options_, error)) {
        PrintMessage(error);
        ended_ = true;
        Finish(this, kExitCommunication);
        return;
    }
    // The write goes to the sensor's present address and carries the new one. writing_ starts out
    // true, so the first finished exchange is taken as the answer to this.
    line_.runner.send(exchange::AddressChange(static_cast<std::uint8_t>(options_.address),
                                              static_cast<std::uint8_t>(newAddress_)));
}

void SetAddressCommand::stop(int signalNumber) {
    if (ended_)
        return;
    // The open exchange is given up before end() closes the port under it.
    line_.runner.abandon();
    end(ExitForSignal(signalNumber), QStringLiteral("stopped"));
}

// Called twice in a full run: first for the write, then for the read that checks it. writing_
// tells the two apart, and only the read decides the outcome.
void SetAddressCommand::onFinished(const exchange::Exchange& exchange) {
    const modbus::Judgement& j = exchange.judgement;
    if (writing_) {
        writing_ = false;
        writeVerdict_ = exchange.key();
        // A failed write is reported but doesn't end the command. A missing reply doesn't prove
        // that the address stayed as it was, so the new address is asked in any case.
        if (j.verdict != modbus::Verdict::Ok)
            PrintMessage(
                QStringLiteral("the write: %1 %2").arg(exchange.key(), ExchangeDetail(exchange)));
        line_.runner.send(exchange::AddressRegisterRead(static_cast<std::uint8_t>(newAddress_)));
        return;
    }
    const bool answers = j.showsValues();
    // front() must not be called on an empty list; an empty optional never equals newAddress_, so
    // such a reply can't confirm.
    const std::optional<std::uint16_t> reported =
        j.registers.empty() ? std::nullopt : std::optional<std::uint16_t>(j.registers.front());
    if (answers && reported == newAddress_) {
        end(kExitGood, QStringLiteral("confirmed"));
        return;
    }
    QString why = answers ? QStringLiteral("it reports address %1").arg(reported.value_or(0))
                          : QStringLiteral("%1 %2").arg(exchange.key(), ExchangeDetail(exchange));
    // Nothing on the line answered either request: a communication failure, not a refusal.
    const bool silent = writeVerdict_ == "no-reply" && j.verdict == modbus::Verdict::NoReply;
    // Both requests must go unanswered for kExitCommunication. A write that was answered, followed
    // by a silent read, gives kExitNotConfirmed.
    end(silent ? kExitCommunication : kExitNotConfirmed, QStringLiteral("not confirmed: ") + why);
}

void SetAddressCommand::end(int code, const QString& outcome) {
    if (ended_)
        return;
    ended_ = true;
    // Derived from the code, so the printed flag and the exit code can't disagree.
    const bool confirmed = code == kExitGood;
    switch (options_.format) {
        case Format::Text:
            PrintResult(QStringLiteral("address %1 -> %2: %3")
                            .arg(options_.address)
                            .arg(newAddress_)
                            .arg(outcome));
            break;
        case Format::Csv:
            PrintResult(QStringLiteral("from,to,confirmed,write,outcome"));
            // writeVerdict_ is still empty when the command ends before the write was judged, by a
            // stop or a hang-up. The outcome can hold free text, so it alone goes through
            // CsvField().
            PrintResult(QStringLiteral("%1,%2,%3,%4,%5")
                            .arg(options_.address)
                            .arg(newAddress_)
                            .arg(confirmed ? "true" : "false", writeVerdict_, CsvField(outcome)));
            break;
        case Format::Json:
            PrintResult(JsonLine(QJsonObject{{"from", options_.address},
                                             {"to", newAddress_},
                                             {"confirmed", confirmed},
                                             {"write", writeVerdict_},
                                             {"outcome", outcome}}));
            break;
    }
    line_.port.setPortOpen(false);
    Finish(this, code);
}

}  // namespace pmcli
