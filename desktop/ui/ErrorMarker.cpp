#include "desktop/ui/ErrorMarker.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>

namespace cofrix::desktop {

ErrorMarker::ErrorMarker(QLineEdit* box, const QString& message, QWidget* parent)
    : QLabel(parent), box_(box), message_(message) {
    const int size = 16;
    setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    setFixedSize(size, size);
    setToolTip(message_);
    setAccessibleDescription(message_);
    // The box keeps its place whether or not the marker shows.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
    box_->installEventFilter(this);
}

bool ErrorMarker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::FocusOut) {
        setVisible(box_->text().isEmpty());
    }
    return QLabel::eventFilter(watched, event);
}

}  // namespace cofrix::desktop
