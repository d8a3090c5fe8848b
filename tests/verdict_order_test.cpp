// Which verdict a reply with two faults gets. The function code comes first, since it tells
// the frame's length; then the CRC, since nothing else of a broken frame can be trusted;
// then the address; then what the frame says (exception, byte count, values).
#include <gtest/gtest.h>

#include <string>

#include "modbus/exchange_judge.h"
#include "support/hex_bytes.h"
#include "words/verdict_words.h"

using namespace modbus;
using testing_support::Hex;

namespace {

// Device 1, function 03, four registers from 0, CRC 44 09; one more byte, 00, follows the CRC.
constexpr const char* kRead = "01 03 00 00 00 04 44 09 00";
// Device 1, function 06: the value 7 for register 0B00.
constexpr const char* kChangeTo7 = "01 06 0B 00 00 07 CA 2C";

// One reply with two faults. key names the verdict that must win, and detail is the full text for
// it, including the numbers it quotes.
struct Row {
    const char* name;
    const char* request;
    ReplyKind awaited;
    const char* reply;
    const char* key;
    const char* detail;
};

const ReplyKind M = ReplyKind::Measurement;
const ReplyKind C = ReplyKind::AddressChange;

// The first three rows show how the faults are paired. C0 F1 is the right CRC for 01 83 02, so 02
// 83 02 C0 F1 has both a wrong address and a wrong CRC, and the CRC is reported. With the CRC
// corrected to 30 F1, the address is reported ahead of the exception. In the out-of-range rows 27
// 10 is 10000 tenths, or 1000.0, just above the limit of 999.9.
const Row kRows[] = {
    {"exception_crc_before_address", kRead, M, "02 83 02 C0 F1", "crc",
     "CRC 校验错误：收到 C0 F1，应为 30 F1"},
    {"exception_crc_before_exception", kRead, M, "01 83 02 C0 F0", "crc",
     "CRC 校验错误：收到 C0 F0，应为 C0 F1"},
    {"exception_address_before_exception", kRead, M, "02 83 02 30 F1", "other-address",
     "地址不符：应答来自设备 2，请求的是设备 1"},
    {"change_ack_crc_before_address", kChangeTo7, C, "02 06 01 07 A1 8B", "crc",
     "CRC 校验错误：收到 A1 8B，应为 A1 CF"},
    {"change_echo_crc_before_address", kChangeTo7, C, "02 06 0B 00 00 07 CA 2C", "crc",
     "CRC 校验错误：收到 CA 2C，应为 CA 1F"},
    {"change_exception_crc_before_address", kChangeTo7, C, "02 86 02 C3 A1", "crc",
     "CRC 校验错误：收到 C3 A1，应为 33 A1"},
    {"read_crc_before_byte_count", kRead, M, "01 03 06 00 01 00 02 00 03 FD 75", "crc",
     "CRC 校验错误：收到 FD 75，应为 FD 74"},
    {"read_crc_before_out_of_range", kRead, M, "01 03 08 27 10 00 00 00 00 00 00 C7 E9", "crc",
     "CRC 校验错误：收到 C7 E9，应为 C7 E8"},
    {"read_address_before_byte_count", kRead, M, "02 03 06 00 01 00 02 00 03 E9 84",
     "other-address", "地址不符：应答来自设备 2，请求的是设备 1"},
    {"read_address_before_out_of_range", kRead, M, "02 03 08 27 10 00 00 00 00 00 00 C8 AC",
     "other-address", "地址不符：应答来自设备 2，请求的是设备 1"},
    {"read_byte_count_before_out_of_range", kRead, M, "01 03 06 27 10 00 00 00 00 E6 61",
     "byte-count", "字节数不符：收到 6，应为 8（4 个寄存器）"},
    {"function_before_address", kRead, M, "02 04 08 00 7B 00 C8 01 0E 02 58 61 3B",
     "other-function", "功能码不符：收到 04，应为 03 或 83"},
    {"function_before_crc", kRead, M, "01 04 08 00 7B 00 C8 01 0E 02 58 6E 7E", "other-function",
     "功能码不符：收到 04，应为 03 或 83"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class JudgeOrder : public testing::TestWithParam<Row> {};

TEST_P(JudgeOrder, TheEarlierCheckWins) {
    const Row& row = GetParam();
    const auto request = Hex(row.request);
    const auto reply = Hex(row.reply);
    const Judgement j = JudgeExchange(request, row.awaited, reply);
    EXPECT_EQ(VerdictKey(j.verdict), row.key);
    // The text quotes received and expected values, so this also checks the CRC, address or byte
    // count that the judge worked out.
    EXPECT_EQ(words::VerdictText(j, request, reply, 0, words::Wording::Source).toStdString(),
              row.detail);
}

INSTANTIATE_TEST_SUITE_P(TwoFaults, JudgeOrder, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) {
                             // Becomes part of the test's name: it must be unique, and only
                             // letters, digits and underscores are allowed.
                             return std::string(row.param.name);
                         });

}  // namespace
