#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <span>

#include "vault/DataStore.h"

namespace cofrix::desktop {

// One encrypted block as display text (empty when there is none), leaving no clear copy behind
// but the result.
QString DecryptedText(const DataStore& store, std::span<const std::uint8_t> block);
template <std::size_t N>
QString DecryptedText(const DataStore& store, const std::array<std::uint8_t, N>* block) {
    return block != nullptr ? DecryptedText(store, std::span<const std::uint8_t>(*block))
                            : QString();
}

}  // namespace cofrix::desktop
