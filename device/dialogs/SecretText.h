#pragma once

#include <QString>

#include <string>

class QLineEdit;

namespace cofrix::device {

// Puts a secret into a box.
void PutSecret(QLineEdit* box, const std::u16string& text);

// Takes the box's text and empties the box, wiping the text's buffer once the box has let
// go of it.
std::u16string TakeSecret(QLineEdit* box);

// The box's text, leaving the box as it is.
std::u16string ReadSecret(const QLineEdit* box);

}  // namespace cofrix::device
