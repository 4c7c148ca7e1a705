/*
 * Builds a collator that ignores case and wraps it as a three-way comparison of UTF-16 names for
 * the vault.
 */
#include "platform/NameOrder.h"

#include <memory>

namespace cofrix::platform {

QCollator NameCollator() {
    QCollator collator;
    if (collator.locale().language() == QLocale::C) {
        collator.setLocale(QLocale(QLocale::English));
    }
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as characters: "Item 10" comes before "Item 2".
    collator.setNumericMode(false);
    return collator;
}

Vault::Order NameOrder() {
    // Shared, so copies of the returned function use one collator.
    auto collator = std::make_shared<const QCollator>(NameCollator());
    return [collator](std::u16string_view a, std::u16string_view b) {
        return collator->compare(QStringView(a.data(), static_cast<qsizetype>(a.size())),
                                 QStringView(b.data(), static_cast<qsizetype>(b.size())));
    };
}

}  // namespace cofrix::platform
