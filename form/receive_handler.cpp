#include "form/receive_handler.h"

#include <span>

#include "form/text_box.h"
#include "modbus/hex_text.h"

namespace form {

ReceiveHandler::ReceiveHandler(const HandlerContext& context, ReceiveControls controls)
    : state_(context.state), model_(context.model), controls_(controls), status_(context.status) {
    QObject::connect(
        &context.runner, &exchange::ExchangeRunner::received, controls_.txtState,
        [this](const std::vector<std::uint8_t>& bytes, const modbus::Judgement& judgement,
               std::uint64_t request) { received(bytes, judgement, request); });
}

void ReceiveHandler::received(const std::vector<std::uint8_t>& bytes,
                              const modbus::Judgement& judgement, std::uint64_t request) {
    // One reply for each request: a reply in pieces, a flood of noise or bytes after the
    // reply would count the line's bursts instead, above the requests.
    const bool awaited = request != 0;
    if (awaited && request != state_.CountedRequest) {
        state_.CountedRequest = request;
        model_.setReceiveCount(model_.receiveCount() + 1);
    }

    // A burst of any size shows its last bytes, as many as an exchange keeps.
    if (bytes.size() > exchange::kKeptReplyBytes) {
        const auto tail = std::span(bytes).last(exchange::kKeptReplyBytes);
        SetBoxText(*controls_.txtState,
                   QStringLiteral(" …") + QString::fromLatin1(modbus::ReceivedBytesText(tail)));
    } else {
        SetBoxText(*controls_.txtState, QString::fromLatin1(modbus::ReceivedBytesText(bytes)));
    }

    ShowJudgedReply(model_, judgement);
    // A broken, refused or unfinished reply leaves the yellow disc of the request in front.
    // Bytes that no request awaits still show that the line is alive.
    if (judgement.showsValues() || !awaited)
        status_.bringToFront(StatusImage::imgConnected);
}

}  // namespace form
