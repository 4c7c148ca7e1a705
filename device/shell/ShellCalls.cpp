/*
 * Makes the bottom menu bars, fits dialogs and the help window over the frame, and turns a held or
 * right-button press into a context-menu request. Both bar makers share one height and one event
 * filter, so buttons on a dialog's bar match those on the frame's. CoverFrame does the fitting for
 * dialogs and help alike: it asks PlaceOverFrame for a placement and applies it. TapAndHold keeps
 * the last press position and a timer between mouse events, and its signal comes either from the
 * timer or straight from a right press.
 */
#include "device/shell/ShellCalls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QFrame>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

#include "device/shell/ScreenFit.h"
#include "device/shell/TouchMetrics.h"
#include "platform/BringToFront.h"
#include "platform/HelpWindow.h"

namespace cofrix::device {

namespace {

Q_LOGGING_CATEGORY(lcWindows, "cofrix.device.windows", QtWarningMsg)

const QString kHelpRoot = QStringLiteral(":/device/help");
// What the bar keeps around its buttons.
constexpr int kMenuBarPadding = 4;

// Raises every button put on a bar to the height a finger needs, once it is fully made.
class FingerSizedButtons : public QObject {
public:
    // The bar becomes the filter's parent, so the filter lives exactly as long as the bar and
    // callers need not keep the pointer.
    explicit FingerSizedButtons(QWidget* bar) : QObject(bar) { bar->installEventFilter(this); }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // ChildAdded would come too early: a child added from its own base constructor is not yet
        // a QAbstractButton then, and the cast would miss it.
        if (event->type() == QEvent::ChildPolished) {
            if (auto* button =
                    qobject_cast<QAbstractButton*>(static_cast<QChildEvent*>(event)->child())) {
                button->setMinimumHeight(TargetHeight(button->fontMetrics()));
            }
        }
        // The event is only observed; the bar must still get it.
        return false;
    }
};

// A Wayland client cannot position its top-level windows; the compositor does.
bool ClientPlacesWindows() {
    // A prefix test, so that variants such as "wayland-egl" count too.
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

// Gives window the frame's geometry and maximised or full-screen state, or, without a frame
// on the screen, the smallest frame's size.
void CoverFrame(QWidget* window, const QWidget* frame) {
    // A hidden frame has no place on the screen worth copying, so it is treated like a missing
    // one.
    if (frame == nullptr || !frame->isVisible()) {
        window->resize(kSmallestFrame);
        return;
    }
    const CoverPlacement place =
        PlaceOverFrame(frame->geometry(), frame->windowState(), ClientPlacesWindows());
    if (place.positioned) {
        window->setGeometry(place.geometry);
    } else {
        window->resize(place.geometry.size());
    }
    constexpr Qt::WindowStates kCovering = Qt::WindowMaximized | Qt::WindowFullScreen;
    // Only the two covering bits are replaced and other state bits stay. A maximised window over a
    // full-screen frame loses Maximized and gains FullScreen, so the two are never mixed.
    window->setWindowState((window->windowState() & ~kCovering) | place.state);
}

}  // namespace

// A target height of 20 gives 24 with the padding, so the least height of 26 wins; a target height
// of 44 gives 48.
int MenuBarHeight() {
    return std::max(kMenuBarHeight,
                    TargetHeight(QFontMetrics(QApplication::font())) + kMenuBarPadding);
}

QToolBar* CreateMenuBar(QMainWindow* frame) {
    auto* bar = new QToolBar(frame);
    bar->setObjectName(QStringLiteral("menuBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setFixedHeight(MenuBarHeight());
    // Installed before any button is added, because it acts only on children polished from now on.
    new FingerSizedButtons(bar);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    frame->addToolBar(Qt::BottomToolBarArea, bar);
    // QMainWindow's own context menu lists its tool bars and can hide them, which would leave the
    // frame without its menu bar.
    frame->setContextMenuPolicy(Qt::PreventContextMenu);
    return bar;
}

QWidget* CreateEmptyMenuBar(QWidget* dialog) {
    auto* bar = new QFrame(dialog);
    bar->setObjectName(QStringLiteral("menuBar"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFixedHeight(MenuBarHeight());
    new FingerSizedButtons(bar);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Button);
    return bar;
}

void SetupFullScreenDialog(QDialog* dialog, QWidget* owner) {
    // The owner may be any widget inside a window; the dialog covers the whole window around it.
    CoverFrame(dialog, owner != nullptr ? owner->window() : nullptr);
}

void HandleActivation(QWidget* window, bool active) {
    if (active) {
        qCInfo(lcWindows, "active %s", qUtf8Printable(window->objectName()));
    }
}

void AfterUnlock(QWidget* frame) {
    if (frame != nullptr) {
        platform::BringToFront(frame->window());
    }
}

void ShowHelp(QWidget* from, const QString& topic) {
    // One help window serves every request, as the system's help viewer did.
    platform::HelpWindow* help = nullptr;
    // An open help window is reused where it stands, whichever widget asks; from matters only when
    // a new one is made.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<platform::HelpWindow*>(widget)) {
            help = found;
            break;
        }
    }
    if (help == nullptr) {
        QWidget* owner = from != nullptr ? from->window() : nullptr;
        // Climbs to the outermost window: asked from a dialog over a dialog over the frame, help
        // covers the frame and not the smaller dialog.
        while (owner != nullptr && owner->parentWidget() != nullptr) {
            owner = owner->parentWidget()->window();
        }
        help = new platform::HelpWindow(kHelpRoot, QStringLiteral("Cofrix Help"), owner);
        // Closing deletes the window, so a later request finds none and makes another.
        help->setAttribute(Qt::WA_DeleteOnClose);
        CoverFrame(help, owner);
    }
    // Whether the page could be shown is not looked at.
    (void)help->showTopic(topic);
}

TapAndHold::TapAndHold(QWidget* target, std::chrono::milliseconds hold)
    : QObject(target), m_target(target) {
    // One request for each hold, however long the finger stays down.
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(hold);
    connect(&m_holdTimer, &QTimer::timeout, this, &TapAndHold::Fire);
    target->installEventFilter(this);
}

bool TapAndHold::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_target) {
        return false;
    }
    switch (event->type()) {
        // Both positions are stored before the button is looked at, since the timer and the
        // right-button branch both report m_pressGlobal.
        case QEvent::MouseButtonPress: {
            auto* press = static_cast<QMouseEvent*>(event);
            m_pressLocal = press->position().toPoint();
            m_pressGlobal = press->globalPosition().toPoint();
            if (press->button() == Qt::RightButton) {
                m_holdTimer.stop();
                // The press still selects what is under it, as a tap does.
                QMouseEvent left(QEvent::MouseButtonPress, press->position(),
                                 press->globalPosition(), Qt::LeftButton, Qt::LeftButton,
                                 press->modifiers());
                // The made-up press comes back through this filter as a left press and starts the
                // hold timer; the release sent next stops it again. Without that release a second
                // menu request would follow after the hold time.
                QApplication::sendEvent(m_target, &left);
                QMouseEvent release(QEvent::MouseButtonRelease, press->position(),
                                    press->globalPosition(), Qt::LeftButton, Qt::NoButton,
                                    press->modifiers());
                QApplication::sendEvent(m_target, &release);
                emit contextMenuRequested(m_pressGlobal);
                // The target never sees the right press itself, only the left tap made from it.
                return true;
            }
            if (press->button() == Qt::LeftButton) {
                m_holdTimer.start();
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            // Small trembling does not end a hold. With a drag distance of 10, a move of 6 across
            // and 4 down keeps it, and 7 across and 4 down ends it.
            if (m_holdTimer.isActive() &&
                (move->position().toPoint() - m_pressLocal).manhattanLength() >
                    QApplication::startDragDistance()) {
                m_holdTimer.stop();
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
        // The second press of a double click arrives as this event and not as a press, so it
        // starts no hold.
        case QEvent::MouseButtonDblClick:
        case QEvent::Leave:
            m_holdTimer.stop();
            return false;
        case QEvent::ContextMenu:
            // The right button's own menu request was answered at the press.
            return true;
        default:
            return false;
    }
}

// Reports where the press began, not where the finger has drifted since.
void TapAndHold::Fire() {
    emit contextMenuRequested(m_pressGlobal);
}

}  // namespace cofrix::device
