// The judge over real frames: one named row per verdict and per edge.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "modbus/exchange_judge.h"
#include "support/hex_bytes.h"
#include "words/verdict_words.h"

using namespace modbus;
using Bytes = std::vector<std::uint8_t>;

namespace {

using testing_support::Hex;

// A read of four registers from register 0 at address 1. The CRC is 44 09, so the last 00 lies
// after the end of the frame. Both requests are paired with kWorked below and must give the same
// verdict, which shows that the judge does not let the trailing byte shift what it reads from the
// request.
constexpr const char* kRead9 = "01 03 00 00 00 04 44 09 00";  // the window's request
constexpr const char* kRead8 = "01 03 00 00 00 04 44 09";     // the standard one
// Address 0xFA is 250, and one register is asked for. The device answers with its own address, so
// a reply from 5 or 247 is right here, while the measurement and change rows demand a reply from
// the address in the request.
constexpr const char* kReadAddress = "FA 03 00 00 00 01 91 81";
// Function 06 writes 7 to register 0x0B00 of device 1. The reply comes from the old address 1, and
// the judgement reports the new one, 7.
constexpr const char* kChangeTo7 = "01 06 0B 00 00 07 CA 2C";
// Four registers in tenths: 00 7B is 123 (12.3), 00 C8 is 200, 01 0E is 270 and 02 58 is 600. The
// length is 3 bytes of head, 8 of data and 2 of CRC, 13 in all.
constexpr const char* kWorked = "01 03 08 00 7B 00 C8 01 0E 02 58 DF A5";
// Stands for an empty optional in the expected columns. A row cannot expect a real -1, such as
// -0.1 °C in tenths, because it would look the same as no value.
constexpr int kNone = -1;
// Needs one entry for each quantity. Entries left out would become 0, which means an expected
// value of zero and not a missing one.
constexpr std::array<int, kQuantities> kNoValues{kNone, kNone, kNone, kNone};

// Filled by position, so a row that sets the address or the exception code has to spell out the
// columns before it, with kNoValues and kNone where nothing is expected.
struct Row {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* request;
    // Decides which lengths and addresses are right: 7 bytes for an address read, and 6 or 8 for
    // an address change.
    ReplyKind awaited;
    const char* reply;
    const char* key;
    Severity severity;
    // Bytes up to the end of the judged frame, without any that follow it: 13 for a reply of 15
    // with two extra. It is 0 where no frame was completed, and 2 for a wrong function code, which
    // is settled before length or CRC matter.
    std::size_t frameLength;
    const char* detail;
    // Indexed by Quantity, whatever the first register read: a request that starts at register 2
    // leaves the first two entries empty.
    std::array<int, kQuantities> values = kNoValues;  // tenths
    // Set by a good address read or change. A good measurement leaves it empty, although its frame
    // carries an address too.
    int address = kNone;
    int exceptionCode = kNone;
};

const ReplyKind M = ReplyKind::Measurement;
const ReplyKind R = ReplyKind::AddressRead;
const ReplyKind C = ReplyKind::AddressChange;
const Severity Good = Severity::Good;
const Severity Warn = Severity::Warning;
const Severity Fail = Severity::Failed;

// Several rows fix the order of the checks. A reply whose address byte was altered without a new
// CRC is a CRC error, not another address. Figures out of range still come with their values and
// are a warning, not a failure. A change reply of six bytes is not settled by its length: 01 06 01
// 07 A1 8B is a whole acknowledgement, while 01 06 0B 00 00 07 is an echo that lacks its CRC.
const Row kRows[] = {
    {"ok_worked_example",
     kRead9,
     M,
     kWorked,
     "ok",
     Good,
     13,
     "正常：4 个寄存器",
     {123, 200, 270, 600}},
    {"ok_to_the_standard_8_byte_request",
     kRead8,
     M,
     kWorked,
     "ok",
     Good,
     13,
     "正常：4 个寄存器",
     {123, 200, 270, 600}},
    {"ok_with_extra_bytes",
     kRead9,
     M,
     "01 03 08 00 7B 00 C8 01 0E 02 58 DF A5 00 FF",
     "ok",
     Warn,
     13,
     "正常：4 个寄存器，另有 2 个多余字节 00 FF",
     {123, 200, 270, 600}},
    {"ok_at_every_upper_limit",
     kRead9,
     M,
     "01 03 08 27 0F 4E 1F 04 E2 03 E8 12 BD",
     "ok",
     Good,
     13,
     "正常：4 个寄存器",
     {9999, 19999, 1250, 1000}},
    {"ok_ffff_reads_as_0",
     kRead9,
     M,
     "01 03 08 00 00 FF FF 00 00 00 00 95 CC",
     "ok",
     Good,
     13,
     "正常：4 个寄存器",
     {0, 0, 0, 0}},
    {"no_reply", kRead9, M, "", "no-reply", Fail, 0, "无应答：未收到任何字节"},
    {"incomplete_one_byte", kRead9, M, "01", "incomplete", Fail, 0,
     "应答不完整：收到 1 字节，应为 13 字节"},
    {"incomplete_inside_the_registers", kRead9, M, "01 03 08 00 7B", "incomplete", Fail, 0,
     "应答不完整：收到 5 字节，应为 13 字节"},
    {"incomplete_without_the_last_crc_byte", kRead9, M, "01 03 08 00 7B 00 C8 01 0E 02 58 DF",
     "incomplete", Fail, 0, "应答不完整：收到 12 字节，应为 13 字节"},
    {"incomplete_exception", kRead9, M, "01 83 02", "incomplete", Fail, 0,
     "应答不完整：收到 3 字节，应为 5 字节"},
    {"crc", kRead9, M, "01 03 08 00 7B 00 C8 01 0E 02 58 DF A4", "crc", Fail, 13,
     "CRC 校验错误：收到 DF A4，应为 DF A5"},
    {"crc_of_a_flipped_data_bit", kRead9, M, "01 03 08 00 3B 00 C8 01 0E 02 58 DF A5", "crc", Fail,
     13, "CRC 校验错误：收到 DF A5，应为 9E 61"},
    {"crc_before_address", kRead9, M, "02 03 08 00 7B 00 C8 01 0E 02 58 DF A5", "crc", Fail, 13,
     "CRC 校验错误：收到 DF A5，应为 D0 E1"},
    {"exception_01", kRead9, M, "01 83 01 80 F0", "exception", Fail, 5,
     "异常应答：异常码 01（非法功能）", kNoValues, kNone, 0x01},
    {"exception_02", kRead9, M, "01 83 02 C0 F1", "exception", Fail, 5,
     "异常应答：异常码 02（非法数据地址）", kNoValues, kNone, 0x02},
    {"exception_0B", kRead9, M, "01 83 0B 00 F7", "exception", Fail, 5,
     "异常应答：异常码 0B（网关目标设备响应失败）", kNoValues, kNone, 0x0B},
    {"exception_code_outside_the_standard", kRead9, M, "01 83 07 00 F2", "exception", Fail, 5,
     "异常应答：异常码 07（未定义的异常码）", kNoValues, kNone, 0x07},
    {"other_address", kRead9, M, "02 03 08 00 7B 00 C8 01 0E 02 58 D0 E1", "other-address", Fail,
     13, "地址不符：应答来自设备 2，请求的是设备 1"},
    {"other_address_with_values_at_every_limit", kRead9, M,
     "07 03 08 27 0F 27 0F 03 E7 03 E7 95 BE", "other-address", Fail, 13,
     "地址不符：应答来自设备 7，请求的是设备 1"},
    {"other_function", kRead9, M, "01 04 08 00 7B 00 C8 01 0E 02 58 6E 7F", "other-function", Fail,
     2, "功能码不符：收到 04，应为 03 或 83"},
    {"byte_count_6_for_4_registers", kRead9, M, "01 03 06 00 01 00 02 00 03 FD 74", "byte-count",
     Fail, 11, "字节数不符：收到 6，应为 8（4 个寄存器）"},
    {"byte_count_0", kRead9, M, "01 03 00 20 F0", "byte-count", Fail, 5,
     "字节数不符：收到 0，应为 8（4 个寄存器）"},
    {"out_of_range_pm25",
     kRead9,
     M,
     "01 03 08 27 10 00 00 00 00 00 00 C7 E8",
     "out-of-range",
     Warn,
     13,
     "超出量程：PM2.5 1000 µg/m³（量程 0–999.9）",
     {10000, 0, 0, 0}},
    {"out_of_range_pm10_and_temperature",
     kRead9,
     M,
     "01 03 08 00 00 4E 21 04 E3 00 00 D6 F8",
     "out-of-range",
     Warn,
     13,
     "超出量程：PM10 2000.1 µg/m³（量程 0–1999.9）；温度 125.1 °C（量程 -40–125）",
     {0, 20001, 1251, 0}},
    {"out_of_range_humidity",
     kRead9,
     M,
     "01 03 08 00 00 00 00 00 00 03 E9 54 A9",
     "out-of-range",
     Warn,
     13,
     "超出量程：湿度 100.1 %RH（量程 0–100）",
     {0, 0, 0, 1001}},
    {"registers_map_by_number_from_start_2",
     "01 03 00 02 00 02 65 CB",
     M,
     "01 03 04 04 E3 00 64 0B 1E",
     "out-of-range",
     Warn,
     9,
     "超出量程：温度 125.1 °C（量程 -40–125）",
     {kNone, kNone, 1251, 100}},
    {"read_at_250_answered_by_5", kReadAddress, R, "05 03 02 00 05 89 87", "ok", Good, 7,
     "正常：设备地址 5", kNoValues, 5},
    {"read_at_250_answered_by_247", kReadAddress, R, "F7 03 02 00 F7 31 D7", "ok", Good, 7,
     "正常：设备地址 247", kNoValues, 247},
    {"read_at_250_answered_by_0", kReadAddress, R, "00 03 02 00 00 85 84", "other-address", Fail, 7,
     "地址不符：应答来自设备 0，应为 1–247"},
    {"read_at_250_answered_by_248", kReadAddress, R, "F8 03 02 00 F8 25 D2", "other-address", Fail,
     7, "地址不符：应答来自设备 248，应为 1–247"},
    {"read_at_250_incomplete_at_the_old_threshold_6", kReadAddress, R, "05 03 02 00 05 89",
     "incomplete", Fail, 0, "应答不完整：收到 6 字节，应为 7 字节"},
    {"change_acknowledged_by_the_sensor", kChangeTo7, C, "01 06 01 07 A1 8B", "ok", Good, 6,
     "正常：设备地址已改为 7", kNoValues, 7},
    {"change_acknowledged_by_the_standard_echo", kChangeTo7, C, "01 06 0B 00 00 07 CA 2C", "ok",
     Good, 8, "正常：设备地址已改为 7", kNoValues, 7},
    {"change_echo_incomplete_at_the_threshold_6", kChangeTo7, C, "01 06 0B 00 00 07", "incomplete",
     Fail, 0, "应答不完整：收到 6 字节，应为 8 字节"},
    {"change_from_another_address", kChangeTo7, C, "02 06 01 07 A1 CF", "other-address", Fail, 6,
     "地址不符：应答来自设备 2，请求的是设备 1"},
    {"change_exception", kChangeTo7, C, "01 86 02 C3 A1", "exception", Fail, 5,
     "异常应答：异常码 02（非法数据地址）", kNoValues, kNone, 0x02},
    {"bytes_without_a_request", "", ReplyKind::None, "01 03", "other-function", Fail, 0,
     "没有等待应答的请求：收到 2 字节"},
};

// GoogleTest finds this by argument lookup, so it has to stay in Row's namespace. Without it a
// failure would print the row as raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// Carries the row and no state of its own. The plain TEST(Judge, ...) cases further down share the
// name but do not use this class.
class Judge : public testing::TestWithParam<Row> {};

TEST_P(Judge, Verdict) {
    const Row& row = GetParam();
    const Bytes request = Hex(row.request);
    const Bytes reply = Hex(row.reply);
    const Judgement j = JudgeExchange(request, row.awaited, reply);

    EXPECT_EQ(VerdictKey(j.verdict), row.key);
    EXPECT_EQ(VerdictFromKey(row.key), j.verdict);
    EXPECT_EQ(j.severity, row.severity);
    // Compares the whole sentence, so a change of wording, unit or punctuation has to be made in
    // the table too. The request and reply go in because the text quotes bytes from them, such as
    // the CRC received.
    EXPECT_EQ(words::VerdictText(j, request, reply, 0, words::Wording::Source).toStdString(),
              row.detail);
    EXPECT_EQ(j.frameLength, row.frameLength);
    // Goes through all quantities, so a value that turns up where none was read fails as well as a
    // wrong one.
    for (int q = 0; q < kQuantities; ++q) {
        const auto value = j.value(static_cast<Quantity>(q));
        // The braces refuse a narrowing conversion, so the stored value reaches the comparison
        // unchanged.
        EXPECT_EQ(value ? int{*value} : kNone, row.values[static_cast<std::size_t>(q)])
            << "quantity " << q;
    }
    EXPECT_EQ(j.address ? int{*j.address} : kNone, row.address);
    EXPECT_EQ(j.exceptionCode ? int{*j.exceptionCode} : kNone, row.exceptionCode);
    // An incomplete verdict has to ask for more than has come, as with 5 bytes received of 13.
    if (j.verdict == Verdict::Incomplete) {
        EXPECT_GT(j.expectedLength, reply.size());
    }
}

// A complete verdict is reached exactly when the frame's last byte arrives: every shorter
// prefix could still grow, an incomplete reply completes with more bytes, and bytes after a
// complete frame change neither the verdict nor the frame.
TEST_P(Judge, PrefixesAndExtraBytes) {
    const Row& row = GetParam();
    const Bytes request = Hex(row.request);
    const Bytes reply = Hex(row.reply);
    const Judgement whole = JudgeExchange(request, row.awaited, reply);
    const bool complete = whole.verdict != Verdict::NoReply && whole.verdict != Verdict::Incomplete;
    const std::span<const std::uint8_t> bytes(reply);
    // One past the last prefix that must still be incomplete. A complete frame of 13 gives
    // prefixes of 1 to 12 bytes, even if the reply has 15. An incomplete reply of 5 gives 1 to 5,
    // itself included. A frame length of 0 gives none.
    const std::size_t waiting = complete ? whole.frameLength : reply.size() + 1;
    // The second bound keeps first(n) inside the reply if the judge ever reports a frame longer
    // than the bytes it was given, since a longer view would be undefined behaviour.
    for (std::size_t n = 1; n < waiting && n <= reply.size(); ++n) {
        EXPECT_EQ(JudgeExchange(request, row.awaited, bytes.first(n)).verdict, Verdict::Incomplete)
            << n << " bytes";
    }
    Bytes longer = reply;
    // The longest read reply has a byte count of 255 and so 3 + 255 + 2 = 260 bytes. That many
    // more bytes complete a reply cut off at any point.
    longer.resize(reply.size() + 260, 0x00);
    const Judgement more = JudgeExchange(request, row.awaited, longer);
    // Which verdict an unfinished reply turns into depends on the zeros that fill it, so the test
    // asks only that the waiting has ended.
    if (!complete) {
        EXPECT_NE(more.verdict, Verdict::Incomplete);
        return;
    }
    // Severity is left out on purpose of the comparison: extra bytes turn a good "ok" into a
    // warning, as the row ok_with_extra_bytes shows.
    EXPECT_EQ(more.verdict, whole.verdict);
    EXPECT_EQ(more.frameLength, whole.frameLength);
    EXPECT_EQ(more.registers, whole.registers);
    EXPECT_EQ(more.address, whole.address);
}

// A row runs once under each TEST_P, for example as Frames/Judge.Verdict/ok_worked_example.
INSTANTIATE_TEST_SUITE_P(Frames, Judge, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) {
                             return std::string(row.param.name);
                         });

// Going both ways proves the keys distinct, since one key cannot lead back to two verdicts. A
// verdict added to the enum needs its pair here, as the list is written by hand.
TEST(Judge, EveryKeyIsStableAndDistinct) {
    const std::pair<Verdict, const char*> keys[] = {
        {Verdict::Ok, "ok"},
        {Verdict::NoReply, "no-reply"},
        {Verdict::Incomplete, "incomplete"},
        {Verdict::Crc, "crc"},
        {Verdict::Exception, "exception"},
        {Verdict::OtherAddress, "other-address"},
        {Verdict::OtherFunction, "other-function"},
        {Verdict::ByteCount, "byte-count"},
        {Verdict::OutOfRange, "out-of-range"},
    };
    for (const auto& [verdict, key] : keys) {
        EXPECT_EQ(VerdictKey(verdict), key);
        EXPECT_EQ(VerdictFromKey(key), verdict);
    }
    // Keys match by exact case.
    EXPECT_EQ(VerdictFromKey("OK"), std::nullopt);
    EXPECT_EQ(VerdictFromKey(""), std::nullopt);
}

// Only this sensor's answer carries values: a frame from another address or with another
// byte count holds none, however good its CRC.
TEST(Judge, WhichVerdictsShowValues) {
    // FF announces 255 data bytes, the most one byte can express, where the request's four
    // registers call for 8. The reply is whole at that length, so it is not merely incomplete.
    std::string byteCount255 = "01 03 FF";
    for (int k = 0; k < 255; ++k)
        byteCount255 += " 00";
    byteCount255 += " 14 AE";
    const std::pair<std::string, bool> rows[] = {
        {"01 03 08 00 7B 00 C8 01 0E 02 58 DF A5", true},   // ok
        {"01 03 08 27 10 00 00 00 00 00 00 C7 E8", true},   // out of range
        {"02 03 08 00 7B 00 C8 01 0E 02 58 D0 E1", false},  // another address
        {"07 03 08 27 0F 27 0F 03 E7 03 E7 95 BE", false},  // another address
        {"01 03 00 20 F0", false},                          // byte count
        {"01 03 06 00 01 00 02 00 03 FD 74", false},        // byte count
        {byteCount255, false},                              // byte count
        {"01 03 08 00 7B 00 C8 01 0E 02 58 DF A4", false},  // crc
        {"01 83 02 C0 F1", false},                          // exception
        {"01 04 08 00 7B 00 C8 01 0E 02 58 6E 7F", false},  // another function
        {"01 03 08 00 7B", false},                          // incomplete
        {"", false},                                        // no reply
    };
    for (const auto& [reply, shows] : rows) {
        const Judgement j = JudgeExchange(Hex(kRead9), ReplyKind::Measurement, Hex(reply));
        EXPECT_EQ(j.showsValues(), shows) << reply;
        // The registers have to be empty as well as the decoded value, so code that reads them
        // without asking showsValues() first gets no figure from a rejected frame.
        if (!shows) {
            EXPECT_TRUE(j.registers.empty()) << reply;
            EXPECT_EQ(j.value(Quantity::Pm25), std::nullopt) << reply;
        }
    }
}

}  // namespace
