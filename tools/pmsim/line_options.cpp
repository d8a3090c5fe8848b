/*
 * Splits the arguments into shared ones and one group per --line, parses each group as a full set
 * of options, and describes served lines as a rig file. Arguments before the first --line go to
 * every line. Once all are parsed, the lines are compared in pairs, since a shared link or device
 * shows only then.
 */
#include "line_options.h"

#include <algorithm>
#include <sstream>

namespace pmsim {

std::optional<LineOptions> ParseLineOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    LineOptions result;
    std::vector<std::string> shared;
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string>* into = &shared;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--line") {
            lines.emplace_back();
            // Set again after each emplace_back, because growing the vector can move the earlier
            // groups and leave the old pointer dangling.
            into = &lines.back();
        } else if (args[i] == "--write-rig") {
            if (i + 1 >= args.size()) {
                error = "--write-rig needs a value";
                return std::nullopt;
            }
            result.rigFile = args[++i];
        } else {
            into->push_back(args[i]);
        }
    }
    // Without any --line, the shared arguments alone make up one line.
    if (lines.empty())
        lines.emplace_back();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::vector<std::string> all = shared;
        all.insert(all.end(), lines[n].begin(), lines[n].end());
        std::optional<Options> line = ParseOptions(all, error);
        if (!line) {
            if (lines.size() > 1)
                error = "line " + std::to_string(n + 1) + ": " + error;
            return std::nullopt;
        }
        // Lines without a seed of their own wander apart rather than in step.
        const bool ownSeed =
            std::find(lines[n].begin(), lines[n].end(), "--seed") != lines[n].end();
        // With a shared "--seed 5" and no other, the second line's seed becomes 1005. Its sensors
        // shift by the same 1000, which keeps the differences between them. The first line is
        // never shifted.
        if (!ownSeed && n > 0) {
            const auto offset = static_cast<std::uint32_t>(1000 * n);
            line->line.seed += offset;
            for (SensorConfig& s : line->sensors)
                s.seed += offset;
        }
        // Asking for help or the version on one line is enough for the whole run.
        result.help = result.help || line->help;
        result.version = result.version || line->version;
        result.lines.push_back(std::move(*line));
    }
    if (result.lines.size() > 1) {
        for (std::size_t a = 0; a < result.lines.size(); ++a) {
            for (std::size_t b = a + 1; b < result.lines.size(); ++b) {
                const Options& x = result.lines[a];
                const Options& y = result.lines[b];
                // Empty names are left out, or two lines without a link would count as a clash.
                if ((!x.link.empty() && x.link == y.link) ||
                    (!x.device.empty() && x.device == y.device)) {
                    error = "lines " + std::to_string(a + 1) + " and " + std::to_string(b + 1) +
                            " have the same --link or --device";
                    return std::nullopt;
                }
            }
        }
    }
    return result;
}

std::string RigFileText(const std::vector<ServedLine>& lines) {
    std::ostringstream out;
    out << "# The simulated sensors' lines, as pmsim serves them.\n";
    for (std::size_t n = 0; n < lines.size(); ++n) {
        out << "\n[port " << lines[n].name << "]\nbaud = " << lines[n].baud << "\n";
        // Labels join the line's number, from 1, with the address: address 5 on the second line is
        // L2-A5. The cast to int makes the address print as a number, not a character.
        for (const SensorConfig& s : lines[n].sensors) {
            out << "\n[sensor " << lines[n].name << "@" << static_cast<int>(s.address)
                << "]\nlabel = L" << n + 1 << "-A" << static_cast<int>(s.address) << "\n";
        }
    }
    return out.str();
}

}  // namespace pmsim
