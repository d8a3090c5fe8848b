#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "colocation_data.h"
#include "line_server.h"
#include "sensor.h"

namespace pmsim {

struct Options {
    SensorConfig sensor;
    // The sensors on the line: the one of `sensor` unless --sensor named some.
    std::vector<SensorConfig> sensors;
    LineConfig line;
    std::string link;    // a symbolic link to the pseudo-terminal
    std::string device;  // a real serial device instead of a pseudo-terminal
    std::optional<std::chrono::milliseconds> replugAfter;
    // --colocation FOLDER: write a co-location data set there instead of serving a line.
    std::string colocationFolder;
    DataSetPlan plan;
    bool help = false;
    bool version = false;
};

// Parses the command line (without the program name). On a bad option, error says why.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

extern const char kUsage[];

}  // namespace pmsim
