#include "platform/NameOrder.h"

namespace cofrix::platform {

QCollator NameCollator() {
    QCollator collator;
    if (collator.locale().language() == QLocale::C) {
        collator.setLocale(QLocale(QLocale::English));
    }
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    return collator;
}

}  // namespace cofrix::platform
