// The pure MODBUS code: CRC, hex text, field numbers, request frames, reply decoding.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modbus/crc16.h"
#include "modbus/field_number.h"
#include "modbus/hex_text.h"
#include "modbus/request_frames.h"
#include "modbus/tenths_text.h"

using namespace modbus;
using Bytes = std::vector<std::uint8_t>;

// The 5 is the index of the last byte covered, so all six bytes count. HiByte is the one sent
// first: the first case goes out as 44 09, although the 16-bit value is 0x0944.
TEST(Crc16, KnownFramesAndCatalogueCheckValue) {
    struct Case {
        Bytes bytes;
        std::uint8_t hi, lo;
    };
    const Case cases[] = {
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x04}, 0x44, 0x09},
        {{0x02, 0x03, 0x00, 0x00, 0x00, 0x04}, 0x44, 0x3A},
        {{0xFA, 0x03, 0x00, 0x00, 0x00, 0x01}, 0x91, 0x81},
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, 0xC5, 0xCD},
    };
    for (const Case& c : cases) {
        const CrcBytes crc = Crc16(c.bytes, 5);
        EXPECT_EQ(crc.HiByte, c.hi);
        EXPECT_EQ(crc.LoByte, c.lo);
    }
    const std::string check = "123456789";  // CRC-16/MODBUS check value 0x4B37
    // Crc16Value gives the CRC as a number. On the wire its halves are swapped, so 0x4B37 would go
    // out as 37 4B.
    EXPECT_EQ(Crc16Value(Bytes(check.begin(), check.end())), 0x4B37);
}

TEST(Crc16, CoversOnlyBytesUpToJ) {
    Bytes frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00};
    const CrcBytes before = Crc16(frame, 5);
    // Bytes 6 and 8 lie behind the last index 5. The CRC can thus be taken over a frame buffer
    // whose CRC places are not filled yet.
    frame[8] = 0x77;
    frame[6] = 0x55;
    const CrcBytes after = Crc16(frame, 5);
    EXPECT_EQ(before.HiByte, after.HiByte);
    EXPECT_EQ(before.LoByte, after.LoByte);

    // An index of -1 covers no byte, so the start value 0xFFFF comes back unchanged.
    const CrcBytes none = Crc16(frame, -1);
    EXPECT_EQ(none.HiByte, 0xFF);
    EXPECT_EQ(none.LoByte, 0xFF);
}

TEST(Crc16, UpdateContinuesAcrossPieces) {
    const Bytes all{0x01, 0x03, 0x08, 0x00, 0x7B, 0x00, 0xC8, 0x01, 0x0E, 0x02, 0x58};
    const std::span<const std::uint8_t> s(all);
    // The CRC of the first 4 bytes is the start value for the other 7. This works because
    // CRC-16/MODBUS has no final step that changes the register, so a reply can be checked piece
    // by piece.
    EXPECT_EQ(Crc16Update(Crc16Value(s.first(4)), s.subspan(4)), Crc16Value(s));
    EXPECT_EQ(Crc16Value(s), 0xA5DF);  // the worked reply ends DF A5
}

TEST(HexText, EveryByteIsTwoUpperCaseDigits) {
    // The values lie around the places where the digits change: 9 to 10 brings in a letter, 15 to
    // 16 fills the first digit.
    const std::pair<int, const char*> cases[] = {{0, "00"},   {9, "09"},   {10, "0A"},
                                                 {14, "0E"},  {15, "0F"},  {16, "10"},
                                                 {160, "A0"}, {171, "AB"}, {255, "FF"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatHex(static_cast<std::uint8_t>(value)), text);
    // An int counter, because a std::uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        const std::string t = FormatHex(static_cast<std::uint8_t>(b));
        // ASSERT leaves the test at once, so std::stoi, which throws on an empty text, is not
        // reached with one.
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(std::stoi(t, nullptr, 16), b);
        EXPECT_EQ(t.find_first_of("abcdef"), std::string::npos);
    }
}

TEST(HexText, SentAndReceivedStylesDifferInWhereTheBlankStands) {
    const Bytes three{0x01, 0x03, 0x0A};
    // Either way n bytes give 3n characters, so the text of a later piece can be appended without
    // adding a separator.
    EXPECT_EQ(SentFrameText(three), "01 03 0A ");
    EXPECT_EQ(ReceivedBytesText(three), " 01 03 0A");
    EXPECT_EQ(SentFrameText({}), "");
}

TEST(FieldNumber, WhichTextsAreNumeric) {
    // Blanks and tabs around a number are allowed, inside it they are not. Words such as "inf" and
    // "nan", hex and a decimal comma are refused, and so is 1e400, which is well formed but too
    // large for a double.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1", 1},
        {" 42 ", 42},
        {"+3", 3},
        {"-0.5", -0.5},
        {"2.", 2},
        {".5", 0.5},
        {"1e3", 1000},
        {"2.5E-1", 0.25},
        {"\t7\t", 7},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"abc", std::nullopt},
        {"1a", std::nullopt},
        {".", std::nullopt},
        {"+", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {"1,5", std::nullopt},
        {"1e400", std::nullopt},
        {"--1", std::nullopt},
        {"１", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ParseNumber(text), expected) << '"' << text << '"';
    }
    // A text that is not a number gives 0, the same as a real "0". Where the two must be told
    // apart, ParseNumber is the one to ask.
    EXPECT_EQ(NumberOrZero("x"), 0);
    EXPECT_EQ(NumberOrZero("41"), 41);
}

TEST(FieldNumber, IntegerPartFloorsAndRoundingGoesHalfToEven) {
    const std::pair<double, double> floors[] = {
        {2.7, 2}, {-0.5, -1}, {0.7, 0}, {250.6, 250}, {-3, -3}};
    for (const auto& [v, expected] : floors)
        EXPECT_EQ(IntegerPart(v), expected) << v;
    // A half goes to the even neighbour, so 50.5 gives 50 but 51.5 gives 52. Other fractions go to
    // the nearest number.
    const std::pair<double, double> rounds[] = {{3.5, 4},   {2.5, 2},   {3.4, 3},
                                                {50.5, 50}, {51.5, 52}, {60000.7, 60001},
                                                {-2.5, -2}, {0.5, 0}};
    for (const auto& [v, expected] : rounds)
        EXPECT_EQ(RoundHalfEven(v), expected) << v;
}

TEST(FieldNumber, OnlyZeroTo255FitsAFrameByte) {
    EXPECT_EQ(ToFrameByte(0), 0);
    EXPECT_EQ(ToFrameByte(255), 255);
    EXPECT_EQ(ToFrameByte(256), std::nullopt);
    EXPECT_EQ(ToFrameByte(-1), std::nullopt);
    // The range has to be tested on the double itself, since converting a value this large to an
    // integer type is undefined in C++.
    EXPECT_EQ(ToFrameByte(1e300), std::nullopt);
}

TEST(RequestFrames, WorkedExamples) {
    // The measurement frame carries one more zero after its CRC, while the address frames below
    // end with theirs.
    EXPECT_EQ(SentFrameText(BuildMeasurementFrame(1, 3, 0, 4)), "01 03 00 00 00 04 44 09 00 ");
    EXPECT_EQ(SentFrameText(BuildMeasurementFrame(2, 3, 0, 4)), "02 03 00 00 00 04 44 3A 00 ");
    EXPECT_EQ(SentFrameText(BuildAddressReadFrame()), "FA 03 00 00 00 01 91 81 ");
    // The old address is the station, and the new one is the value written by function 06 to
    // register 0B00: a change from 1 to 250 ends in 00 FA before the CRC.
    const std::tuple<int, int, const char*> changes[] = {
        {1, 1, "01 06 0B 00 00 01 4A 2E "},
        {1, 2, "01 06 0B 00 00 02 0A 2F "},
        {255, 3, "FF 06 0B 00 00 03 DE 31 "},
        {1, 250, "01 06 0B 00 00 FA 0B AD "},
    };
    for (const auto& [from, to, text] : changes) {
        EXPECT_EQ(SentFrameText(BuildAddressChangeFrame(static_cast<std::uint8_t>(from),
                                                        static_cast<std::uint8_t>(to))),
                  text);
    }
    EXPECT_EQ(ReplyLengthFor(1), 7);
    EXPECT_EQ(ReplyLengthFor(4), 13);
    EXPECT_EQ(ReplyLengthFor(9), 23);
}

// The standard eight-byte read, with frames as other MODBUS masters put them on the wire.
TEST(RequestFrames, StandardReadHasNothingAfterItsCrc) {
    const std::tuple<int, int, int, const char*> reads[] = {
        {1, 0x12, 8, "01 03 00 12 00 08 E4 09 "},  // Qt's own MODBUS test vector
        {1, 0, 4, "01 03 00 00 00 04 44 09 "},     // mbpoll -a 1 -r 0 -c 4 (0-based)
        {7, 0x0B00, 1, "07 03 0B 00 00 01 86 48 "},
    };
    for (const auto& [address, start, count, text] : reads) {
        EXPECT_EQ(SentFrameText(BuildReadFrame(static_cast<std::uint8_t>(address),
                                               static_cast<std::uint16_t>(start),
                                               static_cast<std::uint16_t>(count))),
                  text);
    }
}

TEST(TenthsText, TenthsAsDecimalText) {
    // A zero after the point is dropped, so 120 gives "12". The value 65534 must stay positive,
    // which a signed 16-bit reading would turn into -2.
    const std::pair<std::uint16_t, const char*> cases[] = {
        {123, "12.3"}, {120, "12"}, {5, "0.5"}, {0, "0"}, {65534, "6553.4"}, {600, "60"}};
    for (const auto& [tenths, text] : cases)
        EXPECT_EQ(FormatTenths(tenths, "."), text);
    EXPECT_EQ(FormatTenths(123, ","), "12,3");
}
