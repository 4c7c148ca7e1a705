#pragma once

#include <QString>

#include "vault/DataStore.h"

namespace cofrix::desktop {

// One encrypted block as display text (empty when there is none), leaving no clear copy behind
// but the result.
QString DecryptedText(const DataStore& store, const Bytes* block);

}  // namespace cofrix::desktop
