/*
 * Zeroes the given bytes; a null pointer or zero size does nothing.
 */
#include "vault/Bytes.h"

#include <cstring>

namespace cofrix {

void SecureWipe(void* data, std::size_t size) noexcept {
    if (data == nullptr || size == 0) {
        return;
    }
    explicit_bzero(data, size);
}

}  // namespace cofrix
