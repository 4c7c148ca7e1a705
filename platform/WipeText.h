#pragma once

#include <QString>

#include <cstddef>

#include "vault/Bytes.h"

namespace cofrix::platform {

// Overwrites a text that held a secret, then empties it. Only a string that is its buffer's
// one holder is overwritten: data() would copy a shared buffer, and its other holder wipes it.
inline void WipeText(QString& text) {
    if (text.isDetached()) {
        SecureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    text.clear();
}

}  // namespace cofrix::platform
