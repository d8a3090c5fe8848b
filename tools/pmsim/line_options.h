#pragma once

#include <optional>
#include <string>
#include <vector>

#include "options.h"

namespace pmsim {

// The command line of one or more lines: "--line" starts each line's options after the
// ones every line shares. Without "--line" it is one line, as ParseOptions reads it.
struct LineOptions {
    std::vector<Options> lines;
    std::string rigFile;  // --write-rig
    bool help = false;
    bool version = false;
};

std::optional<LineOptions> ParseLineOptions(const std::vector<std::string>& args,
                                            std::string& error);

// The name a line goes by in the rig file: its link, else its device.
struct ServedLine {
    std::string name;
    int baud = 9600;
    std::vector<SensorConfig> sensors;
};

// A rig file naming every sensor of the lines, labelled L<line>-A<address>.
std::string RigFileText(const std::vector<ServedLine>& lines);

}  // namespace pmsim
