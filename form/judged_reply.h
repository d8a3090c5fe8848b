#pragma once

#include <QLineEdit>
#include <array>

#include "modbus/exchange_judge.h"
#include "modbus/reply_kind.h"

namespace form {

// The boxes a judged reply writes into.
struct ReplyBoxes {
    std::array<QLineEdit*, modbus::kValueBoxes> txtValue;
    QLineEdit* txtSetID0;  // current device address
    QLineEdit* txtStationID;
};

// Writes what a judged reply may show: register r into txtValue(r), black, and the address a
// reply reports into both address boxes. A reply whose values cannot be trusted writes
// nothing (see Judgement::showsValues).
void ShowJudgedReply(const ReplyBoxes& boxes, const modbus::Judgement& judgement);

// A value box's text colour: black for a value just renewed, grey for a stale one.
void SetValueColour(QLineEdit& box, const QColor& colour);

}  // namespace form
