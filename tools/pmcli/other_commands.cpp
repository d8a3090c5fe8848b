#include "other_commands.h"

#include <QJsonObject>
#include <QSerialPortInfo>
#include <cstdio>

#include "exit_codes.h"
#include "sensor_limits.h"
#include "serial/port_directory.h"

namespace pmcli {
namespace {

void Finish(Command* command, int code) {
    QMetaObject::invokeMethod(
        command, [command, code] { emit command->done(code); }, Qt::QueuedConnection);
}

QString SerialNumberOf(const QString& path) {
    const QSerialPortInfo info(path);
    return info.isNull() ? QString() : info.serialNumber();
}

QString CsvField(QString text) {
    if (!text.contains(',') && !text.contains('"'))
        return text;
    return '"' + text.replace('"', QStringLiteral("\"\"")) + '"';
}

}  // namespace

void PortsCommand::start() {
    const QList<serial::PortEntry> ports = serial::ListPorts();
    if (format_ == Format::Csv)
        PrintResult(QStringLiteral("port,device,description,serial"));
    for (qsizetype i = 0; i < ports.size(); ++i) {
        const QString com = QStringLiteral("COM%1").arg(i + 1);
        const QString serialNumber = SerialNumberOf(ports[i].path);
        switch (format_) {
            case Format::Text:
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
    Finish(this, kExitGood);
}

ScanCommand::ScanCommand(const CommonOptions& options, const record::ScanPlan& plan,
                         QObject* parent)
    : Command(parent), options_(options), plan_(plan), scanner_(line_.runner) {
    connect(&scanner_, &record::SensorScanner::found, this, &ScanCommand::print);
    connect(&scanner_, &record::SensorScanner::failed, this, [this](const QString& reason) {
        failed_ = true;
        PrintMessage(reason);
    });
    connect(&scanner_, &record::SensorScanner::finished, this, [this](bool) { end(false); });
    if (ProgressShown()) {
        connect(&scanner_, &record::SensorScanner::progress, this,
                [this](int done, int total, int baud) {
                    std::fprintf(stderr, "\rscanning at %d baud: %d of %d ", baud, done, total);
                    std::fflush(stderr);
                    progressDrawn_ = true;
                });
    }
}

void ScanCommand::start() {
    QString error;
    if (!line_.open(options_, error)) {
        PrintMessage(error);
        ended_ = true;
        Finish(this, kExitCommunication);
        return;
    }
    if (options_.format == Format::Csv)
        PrintResult(QStringLiteral("address,baud,pm25,pm10,temperature,humidity"));
    scanner_.start(plan_);
}

void ScanCommand::stop() {
    if (ended_)
        return;
    scanner_.cancel();
    end(true);
}

void ScanCommand::print(const record::ScanFind& find) {
    if (progressDrawn_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    switch (options_.format) {
        case Format::Text: {
            QString line = QStringLiteral("address %1  baud %2").arg(find.address).arg(find.baud);
            for (int q = 0; q < modbus::kQuantities; ++q) {
                const auto quantity = static_cast<modbus::Quantity>(q);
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
            QStringList fields{QString::number(find.address), QString::number(find.baud)};
            for (const auto& v : find.values)
                fields << (v ? TenthsText(*v) : QString());
            PrintResult(fields.join(','));
            break;
        }
        case Format::Json: {
            QJsonObject o{{"address", find.address}, {"baud", find.baud}};
            for (int q = 0; q < modbus::kQuantities; ++q) {
                o[QuantityName(static_cast<modbus::Quantity>(q))] =
                    find.values[q] ? QJsonValue(*find.values[q] / 10.0) : QJsonValue();
            }
            PrintResult(JsonLine(o));
            break;
        }
    }
}

void ScanCommand::end(bool stopped) {
    if (ended_)
        return;
    ended_ = true;
    if (progressDrawn_)
        std::fputs("\n", stderr);
    const qsizetype found = scanner_.finds().size();
    PrintMessage(QStringLiteral("%1 sensor%2 found%3")
                     .arg(found)
                     .arg(found == 1 ? "" : "s")
                     .arg(stopped ? QStringLiteral(", stopped") : QString()));
    line_.port.setPortOpen(false);
    Finish(this, found > 0 && !failed_ ? kExitGood : kExitCommunication);
}

SetAddressCommand::SetAddressCommand(const CommonOptions& options, int newAddress, QObject* parent)
    : Command(parent), options_(options), newAddress_(newAddress) {
    connect(&line_.runner, &record::ExchangeRunner::finished, this, &SetAddressCommand::onFinished);
    connect(&line_.runner, &record::ExchangeRunner::hungUp, this, [this](const QString& reason) {
        end(kExitCommunication, QStringLiteral("the line hung up: %1").arg(reason));
    });
}

void SetAddressCommand::start() {
    QString error;
    if (!line_.open(options_, error)) {
        PrintMessage(error);
        ended_ = true;
        Finish(this, kExitCommunication);
        return;
    }
    line_.runner.send(record::AddressChange(static_cast<std::uint8_t>(options_.address),
                                            static_cast<std::uint8_t>(newAddress_)));
}

void SetAddressCommand::stop() {
    line_.runner.abandon();
    end(writing_ ? kExitCommunication : kExitNotConfirmed, QStringLiteral("stopped"));
}

void SetAddressCommand::onFinished(const record::Exchange& exchange) {
    const modbus::Judgement& j = exchange.judgement;
    if (writing_) {
        writing_ = false;
        writeVerdict_ = exchange.key();
        if (j.verdict != modbus::Verdict::Ok)
            PrintMessage(QStringLiteral("the write: %1 %2").arg(exchange.key(), exchange.detail()));
        line_.runner.send(record::AddressRegisterRead(static_cast<std::uint8_t>(newAddress_)));
        return;
    }
    const bool answers = j.showsValues();
    const std::optional<std::uint16_t> reported =
        j.registers.empty() ? std::nullopt : std::optional<std::uint16_t>(j.registers.front());
    if (answers && reported == newAddress_) {
        end(kExitGood, QStringLiteral("confirmed"));
        return;
    }
    QString why = answers ? QStringLiteral("it reports address %1").arg(reported.value_or(0))
                          : QStringLiteral("%1 %2").arg(exchange.key(), exchange.detail());
    // Nothing on the line answered either request: a communication failure, not a refusal.
    const bool silent = writeVerdict_ == "no-reply" && j.verdict == modbus::Verdict::NoReply;
    end(silent ? kExitCommunication : kExitNotConfirmed, QStringLiteral("not confirmed: ") + why);
}

void SetAddressCommand::end(int code, const QString& outcome) {
    if (ended_)
        return;
    ended_ = true;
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
