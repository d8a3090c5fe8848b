#include "form/receive_handler.h"

#include <span>

#include "form/text_box.h"
#include "modbus/hex_text.h"

namespace form {

ReceiveHandler::ReceiveHandler(const HandlerContext& context, ReceiveControls controls)
    : MSComm1_(context.MSComm1),
      state_(context.state),
      controls_(controls),
      status_(context.status),
      tracker_(context.tracker) {}

void ReceiveHandler::OnComm(int event) {
    // A hang-up is no reply: it counts nothing.
    if (event != serial::comEvReceive)
        return;
    // One reply for each request: a reply in pieces, a flood of noise or bytes after the
    // reply would count the line's bursts instead, above the requests.
    if (tracker_.exchangeOpen() && tracker_.requestNumber() != state_.CountedRequest) {
        state_.CountedRequest = tracker_.requestNumber();
        ++state_.ReceiveCount;
        controls_.lblErrCounter->setText(QString::number(state_.ReceiveCount));
    }

    const std::vector<std::uint8_t> bytes = MSComm1_.Input();
    MSComm1_.setInBufferCount(0);
    // A burst of any size shows its last bytes, as many as an exchange keeps.
    if (bytes.size() > record::kKeptReplyBytes) {
        const auto tail = std::span(bytes).last(record::kKeptReplyBytes);
        SetBoxText(*controls_.txtState,
                   QStringLiteral(" …") + QString::fromLatin1(modbus::ReceivedBytesText(tail)));
    } else {
        SetBoxText(*controls_.txtState, QString::fromLatin1(modbus::ReceivedBytesText(bytes)));
    }

    const bool awaited = tracker_.exchangeOpen();
    const modbus::Judgement judgement = tracker_.received(bytes);
    ShowJudgedReply(controls_.boxes, judgement);
    // A broken, refused or unfinished reply leaves the yellow disc of the request in front.
    // Bytes that no request awaits still show that the line is alive.
    if (judgement.showsValues() || !awaited)
        status_.bringToFront(StatusImage::imgConnected);
}

}  // namespace form
