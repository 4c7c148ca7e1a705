/*
 * Moves secrets between line edits and UTF-16 strings, wiping the intermediate copies in
 * TakeSecret and DecryptText. The strings handed back are not wiped here; that is left to the
 * caller.
 */
#include "device/dialogs/SecretText.h"

#include <QLineEdit>

#include "device/store/DeviceStore.h"
#include "vault/Bytes.h"

namespace cofrix::device {

namespace {

std::u16string ToU16(const QString& text) {
    // The size counts 16-bit units, so surrogate pairs and embedded nulls come through unchanged.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

void WipeQString(QString& text) {
    if (!text.isEmpty()) {
        // Only this copy holds the buffer now, so data() does not detach.
        SecureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    text.clear();
}

}  // namespace

void PutSecret(QLineEdit* box, const std::u16string& text) {
    box->setText(QString::fromStdU16String(text));
}

std::u16string TakeSecret(QLineEdit* box) {
    QString text = box->text();
    // Clear the box before wiping: while it shares the buffer, data() would detach and the wipe
    // would hit a fresh copy.
    box->clear();
    std::u16string result = ToU16(text);
    WipeQString(text);
    return result;
}

std::u16string ReadSecret(const QLineEdit* box) {
    return ToU16(box->text());
}

QString DecryptText(const DeviceStore& store, const std::uint8_t* block, std::size_t size) {
    std::u16string plain = store.DecryptString(block, size);
    QString text = QString::fromStdU16String(plain);
    SecureWipe(plain);
    return text;
}

}  // namespace cofrix::device
