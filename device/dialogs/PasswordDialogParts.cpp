#include "device/dialogs/PasswordDialogParts.h"
#include "platform/TextLimits.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>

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

}  // namespace cofrix::device
