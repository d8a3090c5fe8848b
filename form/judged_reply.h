#pragma once

#include <QLineEdit>
#include <array>

#include "form/form_model.h"
#include "modbus/exchange_judge.h"
#include "modbus/reply_kind.h"

namespace form {

// The boxes a judged reply's values and address show in.
struct ReplyBoxes {
    std::array<QLineEdit*, modbus::kValueBoxes> txtValue;
    QLineEdit* txtSetID0;  // current device address
    QLineEdit* txtStationID;
};

// Gives the model what a judged reply may show: register r as value box r's, fresh, and the
// address a reply reports. A reply whose values cannot be trusted gives nothing (see
// Judgement::showsValues).
void ShowJudgedReply(FormModel& model, const modbus::Judgement& judgement);

// The boxes follow the model: a value box takes its text when renewed and its colour (black
// for a value just renewed, grey for a stale one); both address boxes take a reported address.
void BindReplyBoxes(FormModel& model, const ReplyBoxes& boxes);

// A value box's text colour.
void SetValueColour(QLineEdit& box, const QColor& colour);

}  // namespace form
