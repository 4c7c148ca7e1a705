/*
 * Provides the masked password entry and the icon label of the dialogs, handing the entry's text
 * over as UTF-16.
 */
#include "desktop/ui/PasswordBox.h"
#include "platform/TextLimits.h"

#include <QIcon>
#include <QLabel>

namespace cofrix::desktop {

PasswordBox::PasswordBox(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    platform::LimitText(this, kMaxLength);
    // The style would pick its own mask character by font; the program always shows U+25CF.
    setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(int(kMaskChar)));
}

std::u16string PasswordBox::Secret() const {
    return text().toStdU16String();
}

// Replaces the whole text and, as setText does, clears the undo history.
void PasswordBox::SetSecret(const std::u16string& secret) {
    setText(QString::fromStdU16String(secret));
}

QLabel* MakeDialogPicture(QWidget* parent) {
    auto* picture = new QLabel(parent);
    picture->setPixmap(QIcon(QStringLiteral(":/desktop/cofrix.svg")).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Leaves 8 pixels at each side of the 48 pixel picture: (64 - 48) / 2.
    picture->setFixedWidth(64);
    return picture;
}

}  // namespace cofrix::desktop
