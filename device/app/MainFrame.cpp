/*
 * Sets up the program's window in two steps and routes its commands. The constructor only sizes
 * the window; Create() checks the documents folder and then builds the menu bar and the main view,
 * so m_view and the actions are null until it has succeeded. Each action, whether on a button, in
 * a menu or behind a shortcut, triggers OnCommand(), which handles leaving and the About box
 * itself and hands the rest to the view. Once m_closing is set, a loss of activation no longer
 * locks and a further close event does no work.
 */
#include "device/app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <system_error>

#include "device/app/DeviceCommands.h"
#include "device/app/MainView.h"
#include "device/dialogs/DeviceAboutDlg.h"
#include "device/shell/DeviceSettings.h"
#include "device/shell/DeviceStrings.h"
#include "device/shell/ScreenFit.h"
#include "device/shell/ShellCalls.h"
#include "platform/MessageBoxes.h"

namespace cofrix::device {

namespace {

const QString kMainHelpTopic = QStringLiteral("Cofrix.htm#Main_Contents");

QIcon ToolIcon(const QString& name) {
    return QIcon(QStringLiteral(":/device/icons/%1.svg").arg(name));
}

}  // namespace

MainFrame::MainFrame(DeviceSettings& settings, platform::MessageBoxPresenter& boxes,
                     std::filesystem::path documentsFolder, platform::Clock& clock)
    : m_settings(settings),
      m_boxes(boxes),
      m_clock(clock),
      m_documents(std::move(documentsFolder)) {
    setObjectName(QStringLiteral("Cofrix"));
    setWindowTitle(LoadDeviceString(ids::kAppName));
    setWindowIcon(ToolIcon(QStringLiteral("128")));
    FitTo(screen()->availableGeometry(), ShellEnvironment::FromProcess());
}

MainFrame::~MainFrame() = default;

void MainFrame::FitTo(const QRect& available, const ShellEnvironment& shell) {
    const FramePlacement place = PlaceFrame(available, shell);
    resize(place.size);
    // A desktop's window can be made larger, never smaller than its dialogs need.
    setMinimumSize(place.fit == FrameFit::Window ? kSmallestFrame : QSize(0, 0));
    // A plain window stores a value too, so the showing also clears a maximised or full-screen
    // state set earlier.
    m_shownState = place.fit == FrameFit::Maximized    ? Qt::WindowMaximized
                   : place.fit == FrameFit::FullScreen ? Qt::WindowFullScreen
                                                       : Qt::WindowNoState;
}

void MainFrame::setVisible(bool visible) {
    // Set at the showing: a state set on a hidden window and changed again before it is shown
    // is not always the one it shows with.
    if (visible && !isVisible() && m_shownState) {
        // Only the two size states are replaced; any other bit of the window state is kept.
        setWindowState((windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen)) |
                       *m_shownState);
        // Used once: hiding and showing the window later keeps the state it has by then.
        m_shownState.reset();
    }
    QMainWindow::setVisible(visible);
}

bool MainFrame::Create() {
    std::error_code error;
    // An empty path counts as a missing folder, and no attempt is made to create one.
    if (m_documents.empty()) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    } else if (!std::filesystem::is_directory(m_documents, error)) {
        // This sets error afresh, so whatever the check above left there for a missing folder no
        // longer counts.
        std::filesystem::create_directories(m_documents, error);
        // Catches a path that exists as something other than a folder, such as a file, even when
        // the creation reported no error.
        if (!error && !std::filesystem::is_directory(m_documents)) {
            error = std::make_error_code(std::errc::not_a_directory);
        }
    }
    if (error) {
        // Before any window: the box stands on its own, with the program's caption.
        m_boxes.show(nullptr, LoadDeviceString(ids::kAppName),
                     texts::DocumentsFolderUnusable(QString::fromStdString(m_documents.string()),
                                                    QString::fromStdString(error.message())),
                     QMessageBox::Critical);
        return false;
    }
    m_menuBar = CreateMenuBar(this);
    // The order of these calls is the order of the buttons on the bar.
    AddImageButton(Command::NewCategory, QStringLiteral("209"), ids::kNewCategoryTip);
    AddImageButton(Command::NewItem, QStringLiteral("210"), ids::kNewItemTip);
    AddMenuButton(ids::kViewMenu,
                  {Command::Find, std::nullopt, Command::ExpandAll, Command::CollapseAll});
    Action(Command::Find)->setShortcut(QKeySequence::Find);
    Action(Command::Find)->setShortcutContext(Qt::WindowShortcut);
    // The window holds the action as well as the menu, so the shortcut does not depend on the menu
    // being open.
    addAction(Action(Command::Find));
    AddMenuButton(ids::kToolsMenu, {Command::ChangePassword, Command::FieldDescriptions,
                                    Command::Options, std::nullopt, Command::About});
    AddImageButton(Command::Modify, QStringLiteral("211"), ids::kModifyTip);
    AddImageButton(Command::TogglePassword, QStringLiteral("212"), ids::kTogglePasswordTip);
    AddImageButton(Command::Lock, QStringLiteral("720"), ids::kLockTip);

    // This action gets no button and no menu entry, hence the empty label; adding it to the window
    // below is what makes its shortcut work.
    QAction* exit = AddCommand(Command::Exit, QString());
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    exit->setShortcutContext(Qt::WindowShortcut);
    addAction(exit);

    m_view = new MainView(m_settings, m_boxes, m_documents, m_clock, this);
    setCentralWidget(m_view);
    connect(m_view, &MainView::vaultOpened, this, [this] {
        // A vault that was not read completely takes no edits: their buttons say so.
        for (const Command command : {Command::NewCategory, Command::NewItem, Command::Modify,
                                      Command::ChangePassword, Command::FieldDescriptions}) {
            // Works both ways: a completely read vault opened later gets its buttons back. The
            // result of Action() is used unchecked because all five commands were added above.
            Action(command)->setEnabled(!m_view->IsReadOnly());
        }
    });
    return true;
}

QAction* MainFrame::AddCommand(Command command, const QString& label) {
    auto* action = new QAction(label, this);
    // The name carries the number of the command, so it changes when the enumeration is reordered.
    action->setObjectName(QStringLiteral("command%1").arg(static_cast<int>(command)));
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    // Add a command once only: a second action for it would replace the first here, and Action()
    // would then enable or disable just the newer one.
    m_actions[command] = action;
    return action;
}

QToolButton* MainFrame::AddImageButton(Command command, const QString& icon, int tooltip) {
    QAction* action = AddCommand(command, LoadDeviceString(CommandLabelId(command)));
    action->setIcon(ToolIcon(icon));
    action->setToolTip(LoadDeviceString(tooltip));
    m_menuBar->addAction(action);
    // The tool bar makes the button for a plain action itself, so it has to be asked for it.
    return qobject_cast<QToolButton*>(m_menuBar->widgetForAction(action));
}

QToolButton* MainFrame::AddMenuButton(
    int caption, const std::initializer_list<std::optional<Command>>& commands) {
    // The window is the parent because QToolButton::setMenu() does not take ownership of a menu.
    auto* menu = new QMenu(LoadDeviceString(caption), this);
    for (const std::optional<Command>& command : commands) {
        if (!command) {
            menu->addSeparator();
        } else {
            menu->addAction(AddCommand(*command, LoadDeviceString(CommandLabelId(*command))));
        }
    }
    auto* button = new QToolButton(m_menuBar);
    button->setObjectName(QStringLiteral("menu%1").arg(caption));
    button->setText(menu->title());
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_menuBar->addWidget(button);
    // Keyed by the caption's string id, so two menus cannot share a caption.
    m_menuButtons[caption] = button;
    return button;
}

QAction* MainFrame::Action(Command command) const {
    // A lookup with find() adds no null entry for a command that has no action.
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

QToolButton* MainFrame::MenuButton(int caption) const {
    const auto found = m_menuButtons.find(caption);
    return found == m_menuButtons.end() ? nullptr : found->second;
}

void MainFrame::OnCommand(Command command) {
    switch (command) {
        case Command::Exit:
            // Queued, so that the window closes from the event loop and not inside the signal of
            // the action that asked for it.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            break;
        case Command::About: {
            DeviceAboutDlg about;
            about.exec(this);
            break;
        }
        default:
            m_view->OnCommand(command);
            break;
    }
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // A repeated close event is accepted without running OnDestroy() or emitting closed() a second
    // time.
    if (m_closing) {
        event->accept();
        return;
    }
    // Set first, so the deactivation that follows the close does not lock.
    m_closing = true;
    if (m_view != nullptr) {
        // Comes before closed() is emitted, so whoever ends the program on that signal finds the
        // view already finished.
        m_view->OnDestroy();
    }
    event->accept();
    emit closed();
}

void MainFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        HandleActivation(this, isActiveWindow());
        // Another program took over, not one of this program's own windows.
        if (!isActiveWindow() && QApplication::activeWindow() == nullptr) {
            LockOnSwitch();
        }
    } else if (event->type() == QEvent::ThemeChange) {
        HandleSettingChange(this);
    }
    QMainWindow::changeEvent(event);
}

void MainFrame::LockOnSwitch() {
    // The view is missing until Create() has made it, and the window can change activation without
    // one.
    if (m_closing || m_settings.bLockOnSwitch == 0 || m_view == nullptr) {
        return;
    }
    // Run once the activation change is through, rather than inside it.
    m_view->PostCommand(Command::Lock);
}

void MainFrame::keyPressEvent(QKeyEvent* event) {
    // A key gets here only when the focused widget left it unhandled. Returning without the base
    // class marks it as dealt with.
    if (event->matches(QKeySequence::HelpContents)) {
        ShowHelp(this, kMainHelpTopic);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace cofrix::device
