// Any request and any reply bytes: the judge reads only what it was given, takes every
// register from the reply's frame, calls a reply incomplete only when more bytes could
// complete it, and keeps its verdict once the frame is complete.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "modbus/exchange_judge.h"

namespace {

constexpr std::size_t kLongestFrame = 3 + 255 + 2;

bool Complete(const modbus::Judgement& j) {
    return j.verdict != modbus::Verdict::NoReply && j.verdict != modbus::Verdict::Incomplete;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    constexpr modbus::ReplyKind kinds[] = {modbus::ReplyKind::None, modbus::ReplyKind::Measurement,
                                           modbus::ReplyKind::AddressRead,
                                           modbus::ReplyKind::AddressChange};
    const modbus::ReplyKind awaited = kinds[data[0] % 4];
    const std::size_t requestLength = std::min<std::size_t>(data[1] % 10, size - 2);
    // Own allocations of exactly the given sizes, so that a read past either is caught.
    const std::vector<std::uint8_t> request(data + 2, data + 2 + requestLength);
    const std::vector<std::uint8_t> reply(data + 2 + requestLength, data + size);

    const modbus::Judgement j = modbus::JudgeExchange(request, awaited, reply);
    Check(modbus::VerdictFromKey(modbus::VerdictKey(j.verdict)) == j.verdict);
    Check(j.awaited == awaited);
    Check(j.frameLength <= reply.size());
    Check(reply.empty() == (j.verdict == modbus::Verdict::NoReply));
    // Only this sensor's answer carries values or an address.
    Check(j.registers.empty() || j.showsValues());
    Check(!j.address || j.showsValues());
    for (std::size_t k = 0; k < j.registers.size(); ++k) {
        const std::size_t hi = 3 + 2 * k;
        Check(hi + 1 < j.frameLength);
        std::uint16_t v = static_cast<std::uint16_t>(reply[hi] << 8 | reply[hi + 1]);
        if (v == 0xFFFF)
            v = 0;
        Check(v == j.registers[k]);
    }
    if (j.address) {
        Check(awaited == modbus::ReplyKind::AddressRead ||
              awaited == modbus::ReplyKind::AddressChange);
        const std::size_t at = awaited == modbus::ReplyKind::AddressRead ? 0
                               : j.frameLength == 6                      ? 3
                                                                         : 5;
        Check(at < j.frameLength && *j.address == reply[at]);
    }

    std::vector<std::uint8_t> longer = reply;
    longer.resize(reply.size() + kLongestFrame, static_cast<std::uint8_t>(size));
    const modbus::Judgement more = modbus::JudgeExchange(request, awaited, longer);
    if (!Complete(j)) {
        if (j.verdict == modbus::Verdict::Incomplete)
            Check(j.expectedLength > reply.size());
        Check(Complete(more));
        return 0;
    }
    Check(more.verdict == j.verdict);
    Check(more.frameLength == j.frameLength);
    Check(more.registers == j.registers);
    Check(more.address == j.address);
    Check(more.exceptionCode == j.exceptionCode);
    return 0;
}
