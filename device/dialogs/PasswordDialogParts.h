#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace cofrix::device {

// The picture at the top left of the password dialogs.
QLabel* MakeDialogIcon(QWidget* parent);

// A masked single-line box of at most maxLength characters.
QLineEdit* MakePasswordBox(const QString& name, int maxLength, QWidget* parent);

}  // namespace cofrix::device
