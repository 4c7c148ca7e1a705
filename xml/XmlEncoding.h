#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cofrix {

// The output encodings offered for exports. The index is what the settings store as the XML
// encoding; the entries are also the items of the options dialog's encoding list.
struct XmlEncoding {
    static constexpr std::array<std::string_view, 7> Types = {
        "(Default)", "UTF-8", "UTF-16", "iso-8859-1", "Big5", "Shift-JIS", "GB2312",
    };
    // UTF-8 with no encoding named in the declaration.
    static constexpr int kDefaultIndex = 0;

    // The entry at a setting index; nothing for an index outside the table.
    [[nodiscard]] static std::optional<std::string_view> EntryAt(int index);

    // Whether the entry means "no explicit encoding".
    [[nodiscard]] static bool IsDefault(std::string_view entry) {
        return entry == Types[kDefaultIndex];
    }

    // The name a document in this encoding declares: the standard (IANA) name of a listed
    // entry, the name itself for any other encoding the platform knows.
    static std::string DeclaredName(std::string_view entry);
};

}  // namespace cofrix
