#pragma once

#include <QLineEdit>

#include <string>

class QLabel;

namespace cofrix::desktop {

// A password entry: at most 16 characters, each shown as a black circle.
class PasswordBox : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int kMaxLength = 16;
    static constexpr char16_t kMaskChar = 0x25CF;

    explicit PasswordBox(QWidget* parent = nullptr);

    // The typed text; the caller wipes it after use.
    [[nodiscard]] std::u16string Secret() const;
    void SetSecret(const std::u16string& secret);
};

// The picture shown at the left of the program's dialogs.
QLabel* MakeDialogPicture(QWidget* parent);

}  // namespace cofrix::desktop
