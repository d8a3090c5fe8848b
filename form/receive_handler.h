#pragma once

#include <QLabel>
#include "widgets/hex_box.h"

#include "exchange/exchange_tracker.h"
#include "form/handler_context.h"
#include "form/judged_reply.h"
#include "form/window_seams.h"
#include "serial/serial_port.h"

namespace form {

// The controls the receive handler writes.
struct ReceiveControls {
    widgets::HexBox* txtState;
};

// A receive event's bytes, as the runner reports them judged: counts the reply of the open
// request once, shows the bytes and what the reply may show.
class ReceiveHandler {
  public:
    // Listens to the context's runner.
    ReceiveHandler(const HandlerContext& context, ReceiveControls controls);

    // request: the tracker's number of the request the bytes answer, 0 for none.
    void received(const std::vector<std::uint8_t>& bytes, const modbus::Judgement& judgement,
                  std::uint64_t request);

  private:
    FormState& state_;
    FormModel& model_;
    ReceiveControls controls_;
    StatusIndicator& status_;
};

}  // namespace form
