#pragma once

#include <QCommandLineParser>
#include <optional>

#include "cli_options.h"
#include "exchange/rig.h"

namespace pmcli {

// The sensors read, check and soak talk to: PORT arguments (PORT@ADDRESS, PORT@1,2,5,
// PORT@1-8; a PORT alone at -a), a --rig FILE, or both.
struct SensorsToPoll {
    CommonOptions common;  // -a, -b, --timeout, --format; port and address of a single sensor
    exchange::Rig rig;
    // One sensor, no rig file and no --reconnect: the command's own single-sensor output.
    bool single = false;
    bool reconnect = false;
    // Some sensor has a label: the record gets the label column.
    bool labelled = false;
};

// Adds --rig and --reconnect.
void AddRigOptions(QCommandLineParser& parser);
// Reads the sensors with the common options. -b, --timeout and -i (intervalOption, if the
// command has one) set every port's; without them a rig file's hold, else the defaults. On
// a bad argument or file, error names it.
std::optional<SensorsToPoll> ReadSensorsToPoll(const QCommandLineParser& parser,
                                               const QString& intervalOption, QString& error);

}  // namespace pmcli
