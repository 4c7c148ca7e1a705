/*
 * Offers the export encodings by setting index and turns an entry into the name an XML declaration
 * carries. kStandardNames is read at the position found in Types, so the two tables must keep the
 * same order.
 */
#include "xml/XmlEncoding.h"

#include <cstddef>

namespace cofrix {

namespace {

// Standard names for the listed entries, in table order; the default declares nothing.
constexpr std::array<std::string_view, XmlEncoding::Types.size()> kStandardNames = {
    "", "UTF-8", "UTF-16", "ISO-8859-1", "Big5", "Shift_JIS", "GB2312",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string_view> XmlEncoding::EntryAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= Types.size()) {
        return std::nullopt;
    }
    return Types[static_cast<std::size_t>(index)];
}

std::string XmlEncoding::DeclaredName(std::string_view entry) {
    for (std::size_t i = 0; i < Types.size(); ++i) {
        // The match ignores case for A to Z only: "shift-jis" gives "Shift_JIS", while an unlisted
        // name falls through and comes back unchanged.
        if (SameIgnoringCase(entry, Types[i])) {
            return std::string(kStandardNames[i]);
        }
    }
    return std::string(entry);
}

}  // namespace cofrix
