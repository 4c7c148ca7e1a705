#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "vault/TextConvert.h"

namespace cofrix::xml {

using cofrix::AppendUtf8;
using cofrix::ForEachCodePoint;

// The first character that XML 1.0 does not allow in a document at all, even as a reference
// (control characters other than tab, line feed and carriage return; U+FFFE and U+FFFF).
[[nodiscard]] std::optional<char32_t> FirstCharacterXmlCannotCarry(std::u16string_view text);

// "U+0001"
std::string CodePointName(char32_t c);

// UTF-8 for an attribute value: the reserved characters as entity references, tab, line feed
// and carriage return as character references so the reader's normalisation keeps them.
std::string EscapeAttribute(std::u16string_view value);

// The first `limit` UTF-16 units, one fewer when the cut would split a surrogate pair.
std::u16string CutToUnits(std::u16string text, std::size_t limit);

}  // namespace cofrix::xml
