/*
 * Draws a number pad and turns its taps into key events for a line edit. Watch registers the
 * boxes, and an event filter remembers the one that last received focus. A tap goes from the
 * button's clicked signal to Press, which gives that box the focus and either clears it or sends
 * it a synthetic key. Until a watched box has had the focus, taps do nothing. The keys themselves
 * refuse focus, so tapping one does not move the caret away.
 */
#include "device/dialogs/Keypad.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

#include "device/dialogs/GradientFill.h"
#include "device/shell/TouchMetrics.h"

namespace cofrix::device {

namespace {

// The stylus-sized key of the 240x320 screen; a finger may need more.
constexpr int kLeastKeyHeight = 24;

}  // namespace

KeypadButton::KeypadButton(int id, const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_id(id) {
    // The caret stays in the password box while the keys are tapped.
    setFocusPolicy(Qt::NoFocus);
    // Buttons in a dialog are auto-default otherwise, and Return could then click a number key.
    setAutoDefault(false);
    setObjectName(QStringLiteral("key%1").arg(id));
}

// Pressing swaps the two edge colours, which turns the raised look into a sunken one.
void KeypadButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const bool pressed = isDown();
    const QColor& topLeft = pressed ? kDarkEdge : kLightEdge;
    const QColor& bottomRight = pressed ? kLightEdge : kDarkEdge;

    // Edges on the rectangle one pixel smaller on the right and bottom; the bottom edge
    // reaches one pixel past the right edge.
    painter.fillRect(QRect(0, 0, w - 1, 1), topLeft);
    painter.fillRect(QRect(0, 0, 1, h - 1), topLeft);
    painter.fillRect(QRect(w - 1, 0, 1, h - 1), bottomRight);
    painter.fillRect(QRect(0, h - 1, w, 1), bottomRight);

    // The face is inset by one pixel on each side, so it leaves the edges uncovered.
    GradientFill(painter, QRect(1, 1, w - 2, h - 2), kGradientTop, kGradientBottom,
                 GradientDirection::Vertical);

    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text().left(259));
}

Keypad::Keypad(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keypad"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);

    auto add = [this, grid](int id, const QString& text, int row, int column, int span) {
        auto* button = new KeypadButton(id, text, this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // A wide key covers the gap between its columns too: span 1 is 30 pixels, span 2 is 2 * 30
        // + 3 = 63.
        button->setMinimumSize(span * 30 + (span - 1) * 3,
                               std::max(kLeastKeyHeight, TargetHeight(button->fontMetrics())));
        grid->addWidget(button, row, column, 1, span);
        m_buttons[id] = button;
        connect(button, &QPushButton::clicked, this, [this, id] { Press(id); });
    };
    // 7 8 9 / 4 5 6 / 1 2 3 <- / 0 under 2, C under <-
    for (int digit = 1; digit <= 9; ++digit) {
        // Row 0 is the top, so higher digits get lower rows: 7 gives 2 - 6 / 3 = 0 and column 0,
        // while 3 gives 2 - 2 / 3 = 2 and column 2.
        const int row = 2 - (digit - 1) / 3;
        const int column = (digit - 1) % 3;
        add(kFirstDigit + digit, QString::number(digit), row, column, 1);
    }
    // Starts in column 3 and spans two, which makes the grid five columns wide.
    add(kBackspace, QStringLiteral("<-"), 2, 3, 2);
    add(kFirstDigit, QStringLiteral("0"), 3, 1, 1);
    add(kClear, QStringLiteral("C"), 3, 3, 2);
    for (int column = 0; column < 5; ++column) {
        grid->setColumnStretch(column, 1);
    }
}

void Keypad::Watch(QLineEdit* box) {
    box->installEventFilter(this);
    // A box that already has the focus sends no FocusIn until it loses and regains it, so it is
    // taken as the target now.
    if (box->hasFocus()) {
        m_target = box;
    }
}

KeypadButton* Keypad::Button(int id) const {
    const auto found = m_buttons.find(id);
    return found == m_buttons.end() ? nullptr : found->second;
}

// Focus leaving a box is ignored on purpose of the target: it stays until another watched box
// gains the focus. Returning false lets the box handle every event itself.
bool Keypad::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            m_target = box;
        }
    }
    return false;
}

// The target is a QPointer and turns null when its box is destroyed, so this check covers that
// case as well as no focus yet. An id that matches no branch does nothing.
void Keypad::Press(int id) {
    if (m_target == nullptr) {
        return;
    }
    if (id == kClear) {
        m_target->clear();
        m_target->setFocus(Qt::OtherFocusReason);
    } else if (id >= kFirstDigit && id <= kFirstDigit + 9) {
        // Id 3007 gives digit 7, sent as Qt::Key_7 with the text "7"; the line edit inserts the
        // text, not the key code.
        const int digit = id - kFirstDigit;
        m_target->setFocus(Qt::OtherFocusReason);
        SendKey(Qt::Key_0 + digit, QString(QChar(u'0' + digit)));
    } else if (id == kBackspace) {
        m_target->setFocus(Qt::OtherFocusReason);
        SendKey(Qt::Key_Backspace, QString());
    }
}

// sendEvent delivers before it returns, so the events can live on the stack. The release follows
// the press to complete the keystroke as a real keyboard would.
void Keypad::SendKey(int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(m_target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(m_target, &release);
}

}  // namespace cofrix::device
