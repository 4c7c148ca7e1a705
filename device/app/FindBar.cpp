#include "device/app/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace cofrix::device {

FindBar::FindBar(QWidget* parent)
    : QFrame(parent), box_(new QLineEdit(this)), close_(new QToolButton(this)) {
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    box_->setObjectName(QStringLiteral("findBox"));
    box_->setPlaceholderText(QStringLiteral("Find"));
    box_->setClearButtonEnabled(false);
    box_->installEventFilter(this);

    close_->setObjectName(QStringLiteral("findClose"));
    // A multiplication sign reads as "close" in every font the handheld may have.
    close_->setText(QString(QChar(0x00D7)));
    close_->setToolTip(QStringLiteral("Close Find"));
    close_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Large enough to find with a finger on a small screen.
    QFont large = close_->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.4);
    close_->setFont(large);
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    const int side = box_->sizeHint().height();
    close_->setFixedSize(side, side);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    row->addWidget(box_, 1);
    row->addWidget(close_);

    connect(box_, &QLineEdit::textEdited, this, &FindBar::textEdited);
    connect(box_, &QLineEdit::returnPressed, this, &FindBar::accepted);
    connect(close_, &QToolButton::clicked, this, &FindBar::dismissed);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        emit dismissed();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace cofrix::device
