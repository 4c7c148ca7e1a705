#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cofrix::xml {

// Calls `visit` with each character of a UTF-16 text; a lone surrogate reads as U+FFFD.
template <class Visit>
void ForEachCodePoint(std::u16string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            visit(0x10000 + ((unit - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            visit(U'\uFFFD');
        } else {
            visit(unit);
        }
    }
}

void AppendUtf8(std::string& out, char32_t c);

// The first character that XML 1.0 does not allow in a document at all, even as a reference
// (control characters other than tab, line feed and carriage return; U+FFFE and U+FFFF).
std::optional<char32_t> FirstCharacterXmlCannotCarry(std::u16string_view text);

// "U+0001"
std::string CodePointName(char32_t c);

// UTF-8 for an attribute value: the reserved characters as entity references, tab, line feed
// and carriage return as character references so the reader's normalisation keeps them.
std::string EscapeAttribute(std::u16string_view value);

// The first `limit` UTF-16 units, one fewer when the cut would split a surrogate pair.
std::u16string CutToUnits(std::u16string text, std::size_t limit);

}  // namespace cofrix::xml
