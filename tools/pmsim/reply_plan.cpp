/*
 * Turns one finished reply into a timed list of chunks, drawing chance from the caller's generator
 * and adding up time from the end of the request. Dropping is settled first, then corruption,
 * pacing, noise and hang-up, so a dropped reply has none of the others.
 */
#include "reply_plan.h"

#include <algorithm>

namespace pmsim {

ReplyPlan PlanReply(std::vector<std::uint8_t> reply, const Faults& f, Clock::duration characterTime,
                    std::uint64_t replyOnLine, std::mt19937& random) {
    ReplyPlan plan;
    std::uniform_real_distribution<double> share(0.0, 1.0);
    // A fault that is off draws nothing, so it leaves the random sequence as it was.
    if (reply.empty() || (f.dropShare > 0 && share(random) < f.dropShare)) {
        plan.dropped = true;
        return plan;
    }
    if (f.corruptShare > 0 && share(random) < f.corruptShare) {
        std::uniform_int_distribution<std::size_t> at(0, reply.size() - 1);
        // Starts at 1 because XOR with 0 would leave the byte unchanged.
        std::uniform_int_distribution<int> flip(1, 255);
        reply[at(random)] ^= static_cast<std::uint8_t>(flip(random));
    }

    Clock::duration t =
        std::chrono::duration_cast<Clock::duration>(characterTime * kTurnaroundCharacters) +
        f.delay;
    const std::size_t pieces = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(1, f.splitPieces)), 1, reply.size());
    // Rounds up: 8 bytes in 3 pieces go as 3, 3, 2, but 5 bytes in 4 pieces go as 2, 2, 1, one
    // piece fewer.
    const std::size_t pieceSize = (reply.size() + pieces - 1) / pieces;
    const bool paced = characterTime > Clock::duration::zero();
    std::size_t sent = 0;
    for (std::size_t piece = 0; sent < reply.size(); ++piece) {
        if (piece > 0)
            t += f.splitGap;
        const std::size_t end = std::min(reply.size(), sent + pieceSize);
        if (paced) {
            for (; sent < end; ++sent) {
                t += characterTime;
                plan.chunks.push_back({t, {reply[sent]}});
            }
        } else {
            plan.chunks.push_back({t,
                                   {reply.begin() + static_cast<std::ptrdiff_t>(sent),
                                    reply.begin() + static_cast<std::ptrdiff_t>(end)}});
            sent = end;
        }
    }
    plan.lineBusyFor = t;
    if (f.noiseBytes > 0) {
        std::vector<std::uint8_t> noise(f.noiseBytes);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(random());
        plan.chunks.push_back({t, std::move(noise)});
    }
    if (f.hangUpAfter && replyOnLine == *f.hangUpAfter)
        plan.chunks.push_back({t + kHangUpGrace, {}, true});
    return plan;
}

}  // namespace pmsim
