/*
 * Decrypts one block and converts it to a QString before the guard wipes the intermediate string.
 */
#include "desktop/ui/DecryptedText.h"

namespace cofrix::desktop {

QString DecryptedText(const DataStore& store, std::span<const std::uint8_t> block) {
    std::u16string clear = store.DecryptString(block);
    const WipeOnExit wipe(clear);
    return QString::fromStdU16String(clear);
}

}  // namespace cofrix::desktop
