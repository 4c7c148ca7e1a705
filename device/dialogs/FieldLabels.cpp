/*
 * Chooses between the user's labels and the built-in ones; an out-of-range type is tolerated, but
 * field is used unchecked and must be 0 to 6.
 */
#include "device/dialogs/FieldLabels.h"

#include "device/shell/DeviceStrings.h"
#include "device/store/DeviceStore.h"

namespace cofrix::device {

QString FieldLabel(const DeviceStore& store, int type, int field) {
    if (type >= 0 && type < kNumTypes) {
        const auto& custom = store.FieldDescs()[static_cast<std::size_t>(type)];
        if (custom) {
            return QString::fromStdU16String((*custom)[static_cast<std::size_t>(field)]);
        }
    } else {
        type = 0;
    }
    return DefaultFieldLabel(type, field);
}

}  // namespace cofrix::device
