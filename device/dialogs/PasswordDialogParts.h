#pragma once

#include <QString>

#include <system_error>

class QLabel;
class QLineEdit;
class QWidget;

namespace cofrix::device {

// The picture at the top left of the password dialogs.
QLabel* MakeDialogIcon(QWidget* parent);

// A masked single-line box of at most maxLength characters.
QLineEdit* MakePasswordBox(const QString& name, int maxLength, QWidget* parent);

// What the user is told when a password gave no keys: a wrong password, or why the keys
// could not be made.
QString KeyFailureText(std::error_code error);

}  // namespace cofrix::device
