#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "modbus/exchange_judge.h"
#include "words/said.h"

namespace words {

// What a verdict says, with the numbers involved read from the request and the reply it was
// judged on: "CRC 校验错误：收到 DF A4，应为 DF A5". unkeptBytes are bytes that came for the
// exchange beyond those kept in reply.
QString VerdictText(const modbus::Judgement& judgement, std::span<const std::uint8_t> request,
                    std::span<const std::uint8_t> reply, std::size_t unkeptBytes, Wording wording);

// A verdict's short name, as a table or a count titles it: "CRC 校验错误".
QString VerdictTitle(modbus::Verdict verdict, Wording wording);

}  // namespace words
