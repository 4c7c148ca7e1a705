/*
 * Watches a line edit through an event filter and sets the label's own visibility on each
 * FocusOut.
 */
#include "desktop/ui/ErrorMarker.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>

namespace cofrix::desktop {

ErrorMarker::ErrorMarker(QLineEdit* box, const QString& message, QWidget* parent)
    : QLabel(parent), m_box(box), m_message(message) {
    const int size = 16;
    setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    setFixedSize(size, size);
    setToolTip(m_message);
    setAccessibleDescription(m_message);
    // The box keeps its place whether or not the marker shows.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
    m_box->installEventFilter(this);
}

bool ErrorMarker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::FocusOut) {
        // Text made only of spaces is not empty, so it hides the marker.
        setVisible(m_box->text().isEmpty());
    }
    // The event is passed on, so the box still handles its own loss of focus.
    return QLabel::eventFilter(watched, event);
}

}  // namespace cofrix::desktop
