#pragma once

#include <QLabel>

namespace cofrix::device {

// A one-line label that fits whatever width it is given: a text too long for it ends in "…".
// Texts the user chooses (field names) can then never widen a dialog past a small screen.
// text() keeps the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as it is drawn at the label's width.
    [[nodiscard]] QString ShownText() const;

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QRect TextRect() const;
};

}  // namespace cofrix::device
