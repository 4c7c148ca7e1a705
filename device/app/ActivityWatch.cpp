/*
 * Watches the events of the whole application through a filter on qApp and passes the relevant
 * ones to the view, as timer pauses and resumes or as a chance to merge.
 */
#include "device/app/ActivityWatch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "device/app/DiskSync.h"
#include "device/app/MainView.h"

namespace cofrix::device {

ActivityWatch::ActivityWatch(MainView& view, QWidget* tree)
    : QObject(&view), m_view(view), m_tree(tree) {
    qApp->installEventFilter(this);
}

ActivityWatch::~ActivityWatch() {
    qApp->removeEventFilter(this);
}

bool ActivityWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show: {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Show events also arrive for ordinary child widgets, so just a modal window counts.
            if (widget != nullptr && widget->isWindow() && widget->isModal()) {
                m_view.PauseLockTimer();
            }
            break;
        }
        case QEvent::Hide: {
            // A change of the data file that waited for a dialog or menu is merged now.
            auto* widget = qobject_cast<QWidget*>(watched);
            // Popups count here although their showing does not pause the timer, because an open
            // menu can hold up a merge too.
            if (widget != nullptr && widget->isWindow() &&
                (widget->isModal() || widget->windowType() == Qt::Popup)) {
                m_view.Sync().MergeWhenFree();
            }
            break;
        }
        case QEvent::FocusIn:
            if (watched == m_tree) {
                m_view.ResumeLockTimer();
            }
            break;
        case QEvent::WindowActivate:
            if (watched == m_view.window()) {
                m_view.ResumeLockTimer();
            }
            break;
        default:
            break;
    }
    // Observes without consuming: returning true would keep the event from its receiver.
    return false;
}

}  // namespace cofrix::device
