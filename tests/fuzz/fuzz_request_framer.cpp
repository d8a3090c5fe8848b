// Any byte stream in any split: every frame the simulator takes has a good CRC and stands in
// the stream in that order, and the framer's buffer stays bounded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "modbus/crc16.h"
#include "request_framer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t piece = 1 + data[0] % 16;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    pmsim::RequestFramer framer;
    std::size_t searchFrom = 0;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        framer.feed(stream.subspan(at, std::min(piece, stream.size() - at)));
        while (auto frame = framer.next()) {
            if (frame->size() < 4)
                std::abort();
            const std::uint16_t crc =
                modbus::Crc16Value(std::span(*frame).first(frame->size() - 2));
            if ((*frame)[frame->size() - 2] != (crc & 0xFF) ||
                (*frame)[frame->size() - 1] != (crc >> 8)) {
                std::abort();
            }
            const auto found = std::search(stream.begin() + static_cast<std::ptrdiff_t>(searchFrom),
                                           stream.end(), frame->begin(), frame->end());
            if (found == stream.end())
                std::abort();
            searchFrom = static_cast<std::size_t>(found - stream.begin()) + frame->size();
        }
        if (framer.buffered() > 300)
            std::abort();
    }
    return 0;
}
