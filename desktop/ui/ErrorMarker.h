#pragma once

#include <QLabel>

class QLineEdit;

namespace cofrix::desktop {

// A small warning sign beside a text box that the box was left empty, with the message as its
// tooltip. It appears when the box loses the focus while empty and goes when it loses the
// focus with text; it blocks nothing.
class ErrorMarker : public QLabel {
    Q_OBJECT

public:
    ErrorMarker(QLineEdit* box, const QString& message, QWidget* parent);

    [[nodiscard]] bool IsShown() const { return !isHidden(); }
    [[nodiscard]] QString Message() const { return m_message; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
    QString m_message;
};

}  // namespace cofrix::desktop
