/*
 * Supplies the type names and field labels shown for items, preferring a file's own labels over
 * the built-in texts.
 */
#include "desktop/ui/ItemTypes.h"

#include "desktop/app/AppRes.h"
#include "desktop/app/MsgStrings.h"

namespace cofrix::desktop {

namespace {

// A type this program does not know (a file written elsewhere) gets the general labels.
int LabelledType(int type) {
    // The label methods dereference the key without a check, so each type passes through here
    // first.
    return FieldLabelPrefix(type) ? type : 0;
}

}  // namespace

QStringList ItemTypeNames() {
    // The position is the type number stored in a record; reordering these would rename existing
    // items' types.
    return {QStringLiteral("General Info"), QStringLiteral("Credit/Bank Card"),
            QStringLiteral("Personal Card"), QStringLiteral("Login Info"),
            QStringLiteral("Account Info")};
}

QString DescriptionLabel(int type) {
    return AppRes::Text(*FieldLabelKey(LabelledType(type), 0));
}

std::array<QString, kNumInfoFields> DefaultFieldLabels(int type) {
    const int known = LabelledType(type);
    std::array<QString, kNumInfoFields> labels;
    for (int field = 1; field <= kNumInfoFields; ++field) {
        labels[static_cast<std::size_t>(field - 1)] = AppRes::Text(*FieldLabelKey(known, field));
    }
    return labels;
}

std::array<QString, kNumInfoFields> FieldLabelsFor(int type,
                                                   const FieldDescriptions& descriptions) {
    if (type >= 0 && type < static_cast<int>(descriptions.size())) {
        // Custom labels replace the whole set, so an empty one stays empty. A type outside the
        // table, or without an entry, falls through to the built-in labels.
        if (const auto& custom = descriptions[static_cast<std::size_t>(type)]) {
            std::array<QString, kNumInfoFields> labels;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                labels[i] = QString::fromStdU16String((*custom)[i]);
            }
            return labels;
        }
    }
    return DefaultFieldLabels(type);
}

}  // namespace cofrix::desktop
