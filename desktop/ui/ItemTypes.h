#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "vault/DataStore.h"

namespace cofrix::desktop {

// The five item types by number, as the editors name them.
QStringList ItemTypeNames();

// The labels of Info1 to Info7 for a type, mnemonics included: the custom ones when the
// table holds a list for the type, otherwise the type's defaults.
std::array<QString, kNumInfoFields> FieldLabelsFor(int type, const FieldDescriptions& descriptions);

// The label of the description for a type, mnemonic included.
QString DescriptionLabel(int type);

// The default labels of Info1 to Info7 for a type, exactly as the message table holds them.
std::array<QString, kNumInfoFields> DefaultFieldLabels(int type);

}  // namespace cofrix::desktop
