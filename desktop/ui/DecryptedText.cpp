#include "desktop/ui/DecryptedText.h"

namespace cofrix::desktop {

QString DecryptedText(const DataStore& store, const Bytes* block) {
    if (block == nullptr) {
        return QString();
    }
    std::u16string clear = store.DecryptString(*block);
    const WipeOnExit wipe(clear);
    return QString::fromStdU16String(clear);
}

}  // namespace cofrix::desktop
