/*
 * Builds the icon and the masked entry box that password dialogs place in their layouts, and turns
 * a failed attempt at getting keys into a sentence for the user. The widgets belong to the parent
 * passed in.
 */
#include "device/dialogs/PasswordDialogParts.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>

#include "device/shell/DeviceStrings.h"
#include "platform/TextLimits.h"
#include "vault/Envelope.h"

namespace cofrix::device {

QLabel* MakeDialogIcon(QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("icon206"));
    icon->setPixmap(QIcon(QStringLiteral(":/device/icons/206.svg")).pixmap(32, 32));
    icon->setFixedSize(32, 32);
    return icon;
}

QLineEdit* MakePasswordBox(const QString& name, int maxLength, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    platform::LimitText(box, maxLength);
    // Typed secrets stay out of the platform's input prediction and history.
    box->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                             Qt::ImhNoAutoUppercase);
    return box;
}

QString KeyFailureText(std::error_code error) {
    // No error code also reads as a wrong password, so a caller left with null keys and no reason
    // still has something to show.
    if (!error || error == EnvelopeError::WrongPassword) {
        return LoadDeviceString(ids::kWrongPassword);
    }
    if (error == EnvelopeError::CryptoUnavailable) {
        return LoadDeviceString(ids::kCryptoUnavailable);
    }
    // Other errors use their own message as a sentence: "out of memory" becomes "Out of memory."
    // An empty message has no first character to raise and gives just the full stop.
    QString text = QString::fromStdString(error.message());
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text + u'.';
}

}  // namespace cofrix::device
