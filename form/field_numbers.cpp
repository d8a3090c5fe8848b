#include "form/field_numbers.h"

#include <string>

#include "modbus/field_number.h"

namespace form {
namespace {

// Polling reads the fields and counters a dozen times a request. Their texts are a few
// characters, so they are copied to the stack rather than converted to a string on the heap.
// A character beyond ASCII is outside the number grammar wherever it stands: that text is
// numeric in neither form, so it goes the long way only to be refused as before.
template <typename Parse>
auto WithBytes(const QString& text, Parse parse) {
    constexpr qsizetype kShort = 32;
    if (text.size() <= kShort) {
        char bytes[kShort];
        bool ascii = true;
        for (qsizetype i = 0; i < text.size() && ascii; ++i) {
            const char16_t c = text[i].unicode();
            ascii = c < 0x80;
            bytes[i] = static_cast<char>(c);
        }
        if (ascii)
            return parse(std::string_view(bytes, static_cast<std::size_t>(text.size())));
    }
    return parse(text.toStdString());
}

}  // namespace

std::optional<double> NumberIn(const QLineEdit& box) {
    return NumberIn(box.text());
}

std::optional<double> NumberIn(const QString& text) {
    return WithBytes(text, modbus::ParseNumber);
}

}  // namespace form
