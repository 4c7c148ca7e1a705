#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <chrono>

class QDialog;
class QMainWindow;
class QToolBar;
class QWidget;

namespace cofrix::device {

// The handheld shell's services as this platform offers them: the menu bar at the bottom,
// full-frame dialogs, the help viewer and tap-and-hold.

// Least height of the menu bar in logical pixels, for frames and dialogs alike: its height on
// the 240x320 screen.
inline constexpr int kMenuBarHeight = 26;

// The menu bar's height on this screen: room for buttons as tall as a finger needs.
[[nodiscard]] int MenuBarHeight();

// The frame's menu bar: a fixed tool bar docked at the bottom, for image buttons and the
// two menu buttons. Every button put on it is as tall as a finger needs.
QToolBar* CreateMenuBar(QMainWindow* frame);

// An empty menu bar for a dialog: a bar of the menu bar's look, for the dialog's layout to
// place at its bottom; buttons put on it are finger-sized as on the frame's.
QWidget* CreateEmptyMenuBar(QWidget* dialog);

// Makes the dialog cover its owner's window exactly: its geometry where the platform lets a
// program place windows, else its size and its maximised or full-screen state over it as
// transient parent. Without an owner on the screen, the smallest frame's size.
void SetupFullScreenDialog(QDialog* dialog, QWidget* owner);

// A desktop has no input panel to follow activation or setting changes; on a touch device
// the platform's own keyboard follows the focus by itself. An activation is noted in the
// "cofrix.device.windows" log (off unless asked for), by the window's object name, for
// whoever drives the program from outside.
void HandleActivation(QWidget* window, bool active);
inline void HandleSettingChange(QWidget* /*frame*/) {}

// After a full-frame password prompt closes, the frame comes back to the front with the
// keyboard.
void AfterUnlock(QWidget* frame);

// Opens the help page "Cofrix.htm" at the topic's anchor ("Cofrix.htm#addnew") in the
// program's one help window.
void ShowHelp(QWidget* from, const QString& topic);

// Turns a press held still for a moment, or a right-button press, on a widget into a
// context-menu request at the press position in screen coordinates.
class TapAndHold : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultHold{500};

    explicit TapAndHold(QWidget* target, std::chrono::milliseconds hold = kDefaultHold);

signals:
    void contextMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fire();

    QWidget* m_target;
    QTimer m_holdTimer;
    QPoint m_pressLocal;
    QPoint m_pressGlobal;
};

}  // namespace cofrix::device
