/*
 * Turns the command line into the one list of sensors that the polling commands share.
 * ReadSensorsToPoll takes the common options first, since their address, baud and timeout are the
 * defaults for what follows, then loads the rig file and adds the sensors of the PORT arguments to
 * the same rig. Options given explicitly are laid over the ports last, and the finished rig
 * decides whether the run counts as a single sensor. Each failure returns nullopt with the reason
 * in error.
 */
#include "rig_options.h"

#include "exchange/rig_file.h"
#include "exchange/sensor_list.h"

namespace pmcli {

void AddRigOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {"rig", "The sensors of this rig file, with their labels, beside any PORT given.", "FILE"},
        {"reconnect",
         "Open a port that hung up again when its device is back, and go on "
         "(the output is then as for several sensors)."},
    });
}

std::optional<SensorsToPoll> ReadSensorsToPoll(const QCommandLineParser& parser,
                                               const QString& intervalOption, QString& error) {
    SensorsToPoll s;
    // The first positional argument is not a port, so it is dropped.
    const QStringList ports = parser.positionalArguments().mid(1);
    const bool rigFile = parser.isSet("rig");
    if (ports.isEmpty() && !rigFile) {
        error = QStringLiteral("PORT is missing");
        return std::nullopt;
    }
    const std::optional<CommonOptions> common = ReadSettingOptions(parser, error);
    if (!common)
        return std::nullopt;
    s.common = *common;
    s.reconnect = parser.isSet("reconnect");
    if (rigFile) {
        std::optional<exchange::Rig> rig = exchange::ReadRigFile(parser.value("rig"), error);
        if (!rig) {
            error = QStringLiteral("--rig: %1").arg(error);
            return std::nullopt;
        }
        s.rig = *rig;
    }
    std::optional<int> interval;
    if (!intervalOption.isEmpty()) {
        interval = ReadWhole(parser, intervalOption, 1000, 1, 3'600'000, error);
        if (!interval)
            return std::nullopt;
    }
    // A rig file counts as several sensors even if it lists only one, so the address limit below
    // holds for PORT arguments beside it.
    const bool many = rigFile || ports.size() > 1;
    for (const QString& text : ports) {
        // Text with an '@' can't be checked as a port name yet; its port part is checked once it
        // has been split off.
        if (!text.contains('@') && !CheckPortName(text, error))
            return std::nullopt;
        const std::optional<QList<exchange::SensorAt>> sensors =
            exchange::ParseSensorList(text, s.common.address, error);
        if (!sensors)
            return std::nullopt;
        if (!CheckPortName(sensors->front().port, error))
            return std::nullopt;
        for (const exchange::SensorAt& at : *sensors) {
            if ((many || sensors->size() > 1) && at.address > exchange::kLastRigAddress) {
                error = QStringLiteral("--address: '%1' is not from %2 to %3 for several sensors")
                            .arg(at.address)
                            .arg(exchange::kFirstRigAddress)
                            .arg(exchange::kLastRigAddress);
                return std::nullopt;
            }
            // add refuses a sensor the rig already has, whether it came from the file or from an
            // earlier argument.
            if (!s.rig.add(at, {}, s.common.baud, interval.value_or(1000), s.common.timeoutMs)) {
                error = QStringLiteral("'%1': %2 is named twice")
                            .arg(text, exchange::SensorName(at.port, at.address));
                return std::nullopt;
            }
        }
    }
    // Testing isSet keeps a default from replacing a rig file's value: a port at 500 ms in the
    // file stays at 500 unless the interval option is given.
    for (exchange::RigPort& port : s.rig.ports) {
        if (parser.isSet("baud"))
            port.baud = s.common.baud;
        if (parser.isSet("timeout"))
            port.timeoutMs = s.common.timeoutMs;
        if (interval && parser.isSet(intervalOption))
            port.intervalMs = *interval;
        for (const exchange::RigSensor& sensor : port.sensors)
            s.labelled = s.labelled || !sensor.label.isEmpty();
    }
    // Reconnecting is the rig's: one sensor with --reconnect is a rig of one.
    s.single = !rigFile && s.rig.sensorCount() == 1 && !s.reconnect;
    // The sensor stays in the rig too; common gets a copy of its port and address.
    if (s.single) {
        s.common.port = s.rig.ports.front().port;
        s.common.address = s.rig.ports.front().sensors.front().address;
    }
    return s;
}

}  // namespace pmcli
