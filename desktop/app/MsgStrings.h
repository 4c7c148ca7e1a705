#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <QString>

namespace cofrix::desktop {

// One entry of the program's message table.
struct MsgString {
    std::string_view key;
    std::string_view text;
};

// The message table: the eight default field labels of each item type under the type's
// prefix and the field number ("Gen0" .. "Acct7"), then the program's messages.
std::span<const MsgString> MsgStrings();

// Key prefix of an item type's default labels; absent for a type outside 0 to 4.
[[nodiscard]] std::optional<std::string_view> FieldLabelPrefix(int itemType);

// Key of an item type's default label for field 0 (Description) to 7 (Info7).
[[nodiscard]] std::optional<QString> FieldLabelKey(int itemType, int field);

}  // namespace cofrix::desktop
