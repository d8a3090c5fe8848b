#pragma once

#include <QString>
#include <optional>

#include "exchange/rig.h"

namespace exchange {

// The rig file: a plain text a person edits, in sections of "key = value" lines; '#' or ';'
// starts a comment line. [rig] holds what every port and sensor takes unless its own section
// says otherwise; [port PORT] a port's baud, interval and timeout; [sensor PORT@ADDRESS] a
// sensor's label and its own limits (PORT@1-4 names several, then without a label). The
// sensors are polled in the order of their sections. docs/rig.ini is an example.
//
//   [rig]                       [port /dev/ttyUSB0]        [sensor /dev/ttyUSB0@1]
//   interval = 1000             baud = 9600                label = A1001
//   timeout = 500               interval = 500             limit pm25 = 0:35
//   limit pm25 = 0:50
//
// A front end calls ReadRigFile and shows the error as it is: it names the file and the line.
std::optional<Rig> ReadRigFile(const QString& path, QString& error);
// The same from text already read; fileName only names it in errors.
std::optional<Rig> ParseRigText(const QString& text, const QString& fileName, QString& error);

// Ranges the file's and the command line's numbers are checked against.
constexpr int kRigBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kMaxRigIntervalMs = 3'600'000;
constexpr int kMaxRigTimeoutMs = 600'000;

}  // namespace exchange
