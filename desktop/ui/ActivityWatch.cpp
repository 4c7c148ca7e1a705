#include "desktop/ui/ActivityWatch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace cofrix::desktop {

ActivityWatch::ActivityWatch(QWidget& window) : QObject(&window), m_window(window) {
    // Keys go to whichever widget has the focus, so the whole application is watched and
    // only what is aimed at the window counts.
    qApp->installEventFilter(this);
}

ActivityWatch::~ActivityWatch() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

void ActivityWatch::WatchButtonsIn(QWidget* area) {
    m_areas.append(area);
}

bool ActivityWatch::InWatchedArea(const QWidget* widget) const {
    for (const QPointer<QWidget>& area : m_areas) {
        if (area && (area == widget || area->isAncestorOf(widget))) {
            return true;
        }
    }
    return false;
}

bool ActivityWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonDblClick) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
        return false;
    }
    if (type == QEvent::KeyPress ? widget->window() == &m_window : InWatchedArea(widget)) {
        emit Activity();
    }
    return false;
}

}  // namespace cofrix::desktop
