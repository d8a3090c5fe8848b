#pragma once

#include <QString>
#include <cstdint>

#include "modbus/reply_kind.h"

namespace form {

// The form's state, shared by its handlers. The window owns one and hands it to
// each handler by reference; nothing else keeps a copy.
struct FormState {
    // The port number in use, as the serial control reports it.
    std::int16_t CommNum = 1;
    std::int16_t CommRate = 9600;
    // A polling tick sends only while this is true.
    bool PortReady = false;
    // The CRC bytes of the frame last checksummed, in wire order.
    std::uint8_t HiByte = 0;
    std::uint8_t LoByte = 0;
    // The hex text of the frame being sent.
    QString SendText;
    // What the next reply is decoded as.
    modbus::ReplyKind ReplyKind = modbus::ReplyKind::None;
    // The threshold that a measurement or address-change request armed.
    std::int16_t ReplyLength = 0;
    // The tracker's number of the last request that the model's receive count counted (each
    // request once, however many events its bytes raise), or that the start of polling left
    // out (a reply of a request sent before it belongs to no run).
    std::uint64_t CountedRequest = 0;
};

}  // namespace form
