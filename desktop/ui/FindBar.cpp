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
    box_ = new QLineEdit(this);
    box_->setObjectName(QStringLiteral("FindBox"));
    box_->setPlaceholderText(QStringLiteral("Find"));
    box_->setClearButtonEnabled(true);
    // Nothing longer than a note can be found.
    platform::LimitText(box_, static_cast<int>(kNoteCharLen));
    box_->installEventFilter(this);

    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("FindClose"));
    close_->setAutoRaise(true);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setToolTip(QStringLiteral("Close Find, keeping the selection"));
    close_->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 2);
    row->setSpacing(2);
    row->addWidget(box_, 1);
    row->addWidget(close_);

    connect(box_, &QLineEdit::textChanged, this, &FindBar::TextChanged);
    connect(box_, &QLineEdit::returnPressed, this, &FindBar::Accepted);
    connect(close_, &QToolButton::clicked, this, &FindBar::Closed);
    hide();
}

QString FindBar::Text() const {
    return box_->text();
}

void FindBar::Open() {
    show();
    box_->setFocus(Qt::ShortcutFocusReason);
    box_->selectAll();
}

void FindBar::Dismiss() {
    const QSignalBlocker quiet(box_);
    box_->clear();
    hide();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    // Escape is the box's own: no shortcut of the window may take it first.
    if (watched == box_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            emit Cancelled();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cofrix::desktop
