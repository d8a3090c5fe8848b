#pragma once

#include <QString>

#include "exchange/exchange.h"
#include "record/csv_record.h"
#include "serial/open_failure.h"

namespace pmcli {

// pmcli's reasons in the language chosen for the run (English unless --lang says otherwise):
// the window's own words, translated.

// Why a port did not open, with the device: "/dev/ttyUSB0 does not exist".
QString PortFailureText(const serial::PortFailure& failure);

// What an exchange's verdict says, with the numbers involved: "CRC wrong: got DF A4,
// wanted DF A5"; empty for a good reading.
QString ExchangeDetail(const exchange::Exchange& exchange);

// Why the record could not be opened or written: "cannot write the record file PATH: No space
// left on device".
QString RecordFailureText(const record::RecordFailure& failure);

}  // namespace pmcli
