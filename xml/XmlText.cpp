/*
 * Prepares UTF-16 text for XML: finds characters a document cannot hold, escapes attribute values
 * into UTF-8 and shortens text to a unit limit. The functions share no state; EscapeAttribute does
 * not test for forbidden characters, so that test is a separate call.
 */
#include "xml/XmlText.h"

#include <cstdio>

#include "vault/Bytes.h"

namespace cofrix::xml {

std::optional<char32_t> FirstCharacterXmlCannotCarry(std::u16string_view text) {
    for (const char16_t unit : text) {
        const bool control = unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r';
        if (control || unit == 0xFFFE || unit == 0xFFFF) {
            return unit;
        }
    }
    return std::nullopt;
}

std::string CodePointName(char32_t c) {
    char name[16];
    // Four digits are a minimum: 0x1F600 gives "U+1F600". Even eight digits fit the buffer.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

std::string EscapeAttribute(std::u16string_view value) {
    std::string out;
    // A UTF-16 unit needs at most three UTF-8 bytes, so text without escapes never outgrows this.
    out.reserve(value.size() * 3);
    ForEachCodePoint(value, [&](char32_t c) {
        switch (c) {
            case U'&':
                out += "&amp;";
                break;
            case U'<':
                out += "&lt;";
                break;
            case U'>':
                out += "&gt;";
                break;
            case U'"':
                out += "&quot;";
                break;
            case U'\t':
                out += "&#9;";
                break;
            case U'\n':
                out += "&#10;";
                break;
            case U'\r':
                out += "&#13;";
                break;
            default:
                AppendUtf8(out, c);
        }
    });
    return out;
}

std::u16string CutToUnits(std::u16string text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t keep = limit;
    // The size test above guarantees that text[keep] exists. For the pair D83D DE00 and limit 1,
    // `keep` becomes 0.
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF && text[keep] >= 0xDC00 &&
        text[keep] <= 0xDFFF) {
        --keep;
    }
    // Wipe what is cut off before the string lets go of it.
    SecureWipe(text.data() + keep, (text.size() - keep) * sizeof(char16_t));
    text.resize(keep);
    return text;
}

}  // namespace cofrix::xml
