#pragma once

#include <QSpinBox>

namespace cofrix::platform {

// A number box that takes a typed number outside its range and brings it to the nearest
// bound when editing ends. A plain QSpinBox refuses the keystroke instead, so typing 40 in a
// box that ends at 32 silently leaves 4.
class ClampingSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit ClampingSpinBox(QWidget* parent = nullptr);

    // The value the text in the box stands for now, brought into range; value() until the
    // text is a number.
    [[nodiscard]] int TypedValue() const;

signals:
    // At every keystroke, out of range too; valueChanged waits for a number in range.
    void typedValueChanged(int value);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    [[nodiscard]] bool ReadNumber(const QString& input, int& number) const;
};

}  // namespace cofrix::platform
