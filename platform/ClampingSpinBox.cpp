/*
 * Lets a number outside the range stand while it is typed: validate() turns Invalid into
 * Intermediate, so the keystroke is kept, and fixup() later rewrites the text with the clamped
 * number. Both share ReadNumber() with TypedValue().
 */
#include "platform/ClampingSpinBox.h"

#include <QLineEdit>

#include <algorithm>

namespace cofrix::platform {

ClampingSpinBox::ClampingSpinBox(QWidget* parent) : QSpinBox(parent) {
    connect(lineEdit(), &QLineEdit::textChanged, this,
            [this] { emit typedValueChanged(TypedValue()); });
}

bool ClampingSpinBox::ReadNumber(const QString& input, int& number) const {
    bool ok = false;
    // Read as 64 bits, so that a number beyond int still clamps: with a maximum of 32, 9999999999
    // gives 32. Other text leaves number untouched.
    const qlonglong typed = locale().toLongLong(input.trimmed(), &ok);
    if (ok) {
        number = static_cast<int>(std::clamp<qlonglong>(typed, minimum(), maximum()));
    }
    return ok;
}

int ClampingSpinBox::TypedValue() const {
    int number = value();
    return ReadNumber(text(), number) ? number : value();
}

QValidator::State ClampingSpinBox::validate(QString& input, int& pos) const {
    const QValidator::State state = QSpinBox::validate(input, pos);
    int number = 0;
    return state == QValidator::Invalid && ReadNumber(input, number) ? QValidator::Intermediate
                                                                     : state;
}

void ClampingSpinBox::fixup(QString& input) const {
    int number = 0;
    if (ReadNumber(input, number)) {
        input = textFromValue(number);
        return;
    }
    QSpinBox::fixup(input);
}

}  // namespace cofrix::platform
