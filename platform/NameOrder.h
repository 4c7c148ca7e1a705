#pragma once

#include <QCollator>

#include "vault/Vault.h"

namespace cofrix::platform {

// The order a person expects for category and item names: by the user's language, ignoring
// letter case. Without a language (the C locale) it falls back to English, since code-unit
// order would put accented letters after "z".
QCollator NameCollator();

// The same order as the vault tree keeps its siblings in.
Vault::Order NameOrder();

}  // namespace cofrix::platform
