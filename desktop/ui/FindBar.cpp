/*
 * Wraps a text box and a close button and passes on what happens in them as signals, leaving the
 * search itself to whoever listens. Typing, Enter and the button are forwarded by direct
 * connections, while Escape is caught by an event filter on the box.
 */
#include "desktop/ui/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include "platform/TextLimits.h"
#include "vault/VaultFormat.h"

namespace cofrix::desktop {

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FindBar"));
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("FindBox"));
    m_box->setPlaceholderText(QStringLiteral("Find"));
    m_box->setClearButtonEnabled(true);
    // Nothing longer than a note can be found.
    platform::LimitText(m_box, static_cast<int>(kNoteCharLen));
    m_box->installEventFilter(this);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("FindClose"));
    m_close->setAutoRaise(true);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setToolTip(QStringLiteral("Close Find, keeping the selection"));
    // A click on the button leaves the keyboard focus where it was.
    m_close->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 2);
    row->setSpacing(2);
    row->addWidget(m_box, 1);
    row->addWidget(m_close);

    connect(m_box, &QLineEdit::textChanged, this, &FindBar::TextChanged);
    connect(m_box, &QLineEdit::returnPressed, this, &FindBar::Accepted);
    connect(m_close, &QToolButton::clicked, this, &FindBar::Closed);
    hide();
}

QString FindBar::Text() const {
    return m_box->text();
}

void FindBar::Open() {
    show();
    m_box->setFocus(Qt::ShortcutFocusReason);
    m_box->selectAll();
}

void FindBar::Dismiss() {
    // Without the blocker, clear() would emit textChanged and report an empty search text.
    const QSignalBlocker quiet(m_box);
    m_box->clear();
    hide();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    // Escape is the box's own: no shortcut of the window may take it first.
    if (watched == m_box &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        // One press of Escape can arrive twice: first as ShortcutOverride, which is accepted so
        // that Qt delivers it as a plain key, then as KeyPress. Emitting on the second alone gives
        // one Cancelled per key press.
        if (event->type() == QEvent::KeyPress) {
            emit Cancelled();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cofrix::desktop
