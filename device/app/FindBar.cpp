/*
 * Lays out the search row and turns what happens in it into three signals, keeping no search state
 * of its own. The close button and the Escape key end in the same signal, so a listener need not
 * tell them apart.
 */
#include "device/app/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

#include "device/shell/TouchMetrics.h"

namespace cofrix::device {

FindBar::FindBar(QWidget* parent)
    : QFrame(parent), m_box(new QLineEdit(this)), m_close(new QToolButton(this)) {
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    m_box->setObjectName(QStringLiteral("findBox"));
    m_box->setPlaceholderText(QStringLiteral("Find"));
    m_box->setClearButtonEnabled(false);
    // QLineEdit has no signal for Escape, so eventFilter() sees the key before the box does.
    m_box->installEventFilter(this);

    m_close->setObjectName(QStringLiteral("findClose"));
    // A multiplication sign reads as "close" in every font the handheld may have.
    m_close->setText(QString(QChar(0x00D7)));
    m_close->setToolTip(QStringLiteral("Close Find"));
    m_close->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Large enough to find with a finger on a small screen.
    QFont large = m_close->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.4);
    m_close->setFont(large);
    m_close->setAutoRaise(true);
    // A tap on the button leaves the focus in the box, so FindController::End() still finds it
    // there and passes it on to the tree.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_box->setMinimumHeight(TargetHeight(m_box->fontMetrics()));
    // The button is a square as high as the box: a size hint of 24 with a minimum of 36 gives 36
    // by 36.
    const int side = std::max(m_box->sizeHint().height(), m_box->minimumHeight());
    m_close->setFixedSize(side, side);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    row->addWidget(m_box, 1);
    row->addWidget(m_close);

    // Unlike textChanged, this is not emitted for clear() or setText(), so emptying the box from
    // code starts no search.
    connect(m_box, &QLineEdit::textEdited, this, &FindBar::textEdited);
    connect(m_box, &QLineEdit::returnPressed, this, &FindBar::accepted);
    connect(m_close, &QToolButton::clicked, this, &FindBar::dismissed);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        emit dismissed();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace cofrix::device
