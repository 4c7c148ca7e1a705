#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

class QLineEdit;

namespace cofrix::device {

class DeviceStore;

// Puts a secret into a box.
void PutSecret(QLineEdit* box, const std::u16string& text);

// Takes the box's text and empties the box, wiping the text's buffer once the box has let
// go of it.
std::u16string TakeSecret(QLineEdit* box);

// The box's text, leaving the box as it is.
std::u16string ReadSecret(const QLineEdit* box);

// A field's text, decrypted with the store's key; the intermediate copy is wiped.
QString DecryptText(const DeviceStore& store, const std::uint8_t* block, std::size_t size);

}  // namespace cofrix::device
