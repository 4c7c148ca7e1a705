#pragma once

#include <QFrame>

class QLineEdit;
class QToolButton;

namespace cofrix::device {

// The search box at the top of the main screen: a box and a small close button, narrow
// enough for a 240-pixel screen. The close button stands in for Escape, which a handheld's
// keyboard may lack.
class FindBar : public QFrame {
    Q_OBJECT

public:
    explicit FindBar(QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* Box() const { return m_box; }
    [[nodiscard]] QToolButton* CloseButton() const { return m_close; }

signals:
    void textEdited(const QString& text);
    // Enter in the box.
    void accepted();
    // Escape in the box, or the close button.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
    QToolButton* m_close;
};

}  // namespace cofrix::device
