#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <map>

namespace cofrix::device {

// A push button drawn with raised or sunken edges over a gradient face.
class KeypadButton : public QPushButton {
    Q_OBJECT

public:
    static inline const QColor kLightEdge{240, 238, 244};
    static inline const QColor kDarkEdge{130, 112, 160};
    static inline const QColor kGradientTop{232, 228, 238};
    static inline const QColor kGradientBottom{200, 178, 188};

    KeypadButton(int id, const QString& text, QWidget* parent);

    [[nodiscard]] int Id() const { return m_id; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_id;
};

// The on-screen number pad of the password prompt. It types into the edit box that last took
// the focus, through the box's own input handling: at the caret, over a selection, within
// the length limit, masked.
class Keypad : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBackspace = 108;
    static constexpr int kFirstDigit = 3000;  // 3000 + digit
    static constexpr int kClear = 1014;

    explicit Keypad(QWidget* parent);

    // Makes box a possible target: it becomes the target whenever it takes the focus.
    void Watch(QLineEdit* box);

    [[nodiscard]] KeypadButton* Button(int id) const;
    [[nodiscard]] QLineEdit* Target() const { return m_target; }

    // What a tap on button id does.
    void Press(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SendKey(int key, const QString& text);

    std::map<int, KeypadButton*> m_buttons;
    QPointer<QLineEdit> m_target;
};

}  // namespace cofrix::device
