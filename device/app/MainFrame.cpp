#include "device/app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <system_error>

#include "device/app/DeviceCommands.h"
#include "device/app/MainView.h"
#include "device/dialogs/DeviceAboutDlg.h"
#include "device/shell/DeviceSettings.h"
#include "device/shell/DeviceStrings.h"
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
    : settings_(settings), boxes_(boxes), clock_(clock), documents_(std::move(documentsFolder)) {
    setObjectName(QStringLiteral("Cofrix"));
    setWindowTitle(LoadDeviceString(ids::kAppName));
    setWindowIcon(ToolIcon(QStringLiteral("128")));
    resize(kDefaultSize);
}

MainFrame::~MainFrame() = default;

bool MainFrame::Create() {
    std::error_code error;
    if (documents_.empty()) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    } else if (!std::filesystem::is_directory(documents_, error)) {
        std::filesystem::create_directories(documents_, error);
        if (!error && !std::filesystem::is_directory(documents_)) {
            error = std::make_error_code(std::errc::not_a_directory);
        }
    }
    if (error) {
        // Before any window: the box stands on its own, with the program's caption.
        boxes_.show(nullptr, LoadDeviceString(ids::kAppName),
                    texts::DocumentsFolderUnusable(QString::fromStdString(documents_.string()),
                                                   QString::fromStdString(error.message())),
                    QMessageBox::Critical);
        return false;
    }
    menuBar_ = CreateMenuBar(this);
    AddImageButton(Command::NewCategory, QStringLiteral("209"), ids::kNewCategoryTip);
    AddImageButton(Command::NewItem, QStringLiteral("210"), ids::kNewItemTip);
    AddMenuButton(ids::kViewMenu,
                  {Command::Find, std::nullopt, Command::ExpandAll, Command::CollapseAll});
    Action(Command::Find)->setShortcut(QKeySequence::Find);
    Action(Command::Find)->setShortcutContext(Qt::WindowShortcut);
    addAction(Action(Command::Find));
    AddMenuButton(ids::kToolsMenu, {Command::ChangePassword, Command::FieldDescriptions,
                                    Command::Options, std::nullopt, Command::About});
    AddImageButton(Command::Modify, QStringLiteral("211"), ids::kModifyTip);
    AddImageButton(Command::TogglePassword, QStringLiteral("212"), ids::kTogglePasswordTip);
    AddImageButton(Command::Lock, QStringLiteral("720"), ids::kLockTip);

    QAction* exit = AddCommand(Command::Exit, QString());
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    exit->setShortcutContext(Qt::WindowShortcut);
    addAction(exit);

    view_ = new MainView(settings_, boxes_, documents_, clock_, this);
    setCentralWidget(view_);
    connect(view_, &MainView::vaultOpened, this, [this] {
        // A vault that was not read completely takes no edits: their buttons say so.
        for (const Command command : {Command::NewCategory, Command::NewItem, Command::Modify,
                                      Command::ChangePassword, Command::FieldDescriptions}) {
            Action(command)->setEnabled(!view_->IsReadOnly());
        }
    });
    return true;
}

QAction* MainFrame::AddCommand(Command command, const QString& label) {
    auto* action = new QAction(label, this);
    action->setObjectName(QStringLiteral("command%1").arg(static_cast<int>(command)));
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    actions_[command] = action;
    return action;
}

QToolButton* MainFrame::AddImageButton(Command command, const QString& icon, int tooltip) {
    QAction* action = AddCommand(command, LoadDeviceString(CommandLabelId(command)));
    action->setIcon(ToolIcon(icon));
    action->setToolTip(LoadDeviceString(tooltip));
    menuBar_->addAction(action);
    return qobject_cast<QToolButton*>(menuBar_->widgetForAction(action));
}

QToolButton* MainFrame::AddMenuButton(
    int caption, const std::initializer_list<std::optional<Command>>& commands) {
    auto* menu = new QMenu(LoadDeviceString(caption), this);
    for (const std::optional<Command>& command : commands) {
        if (!command) {
            menu->addSeparator();
        } else {
            menu->addAction(AddCommand(*command, LoadDeviceString(CommandLabelId(*command))));
        }
    }
    auto* button = new QToolButton(menuBar_);
    button->setObjectName(QStringLiteral("menu%1").arg(caption));
    button->setText(menu->title());
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    menuBar_->addWidget(button);
    menuButtons_[caption] = button;
    return button;
}

QAction* MainFrame::Action(Command command) const {
    const auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

QToolButton* MainFrame::MenuButton(int caption) const {
    const auto found = menuButtons_.find(caption);
    return found == menuButtons_.end() ? nullptr : found->second;
}

void MainFrame::OnCommand(Command command) {
    switch (command) {
        case Command::Exit:
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            break;
        case Command::About: {
            DeviceAboutDlg about;
            about.exec(this);
            break;
        }
        default:
            view_->OnCommand(command);
            break;
    }
}

void MainFrame::closeEvent(QCloseEvent* event) {
    if (bClosing_) {
        event->accept();
        return;
    }
    // Set first, so the deactivation that follows the close does not lock.
    bClosing_ = true;
    if (view_ != nullptr) {
        view_->OnDestroy();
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
    if (bClosing_ || settings_.bLockOnSwitch == 0 || view_ == nullptr) {
        return;
    }
    // Run once the activation change is through, rather than inside it.
    view_->PostCommand(Command::Lock);
}

void MainFrame::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::HelpContents)) {
        ShowHelp(this, kMainHelpTopic);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace cofrix::device
