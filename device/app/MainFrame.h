#pragma once

#include <QMainWindow>

#include <filesystem>
#include <map>
#include <optional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace cofrix::platform {
class Clock;
class MessageBoxPresenter;
}  // namespace cofrix::platform

namespace cofrix::device {

class MainView;
enum class Command;
struct DeviceSettings;

// The handheld program's main window: the main screen over the menu bar at the bottom.
class MainFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize kDefaultSize{240, 320};

    // The settings are the process's record, which the options change; the clock drives the
    // lock timer and stamps changed items.
    MainFrame(DeviceSettings& settings, platform::MessageBoxPresenter& boxes,
              std::filesystem::path documentsFolder, platform::Clock& clock);
    ~MainFrame() override;

    // Builds the menu bar and the main screen; false when the window cannot be made.
    bool Create();

    MainView* View() const { return view_; }
    QToolBar* MenuBar() const { return menuBar_; }
    QAction* Action(Command command) const;
    QToolButton* MenuButton(int caption) const;
    bool IsClosing() const { return bClosing_; }

    // A command from the menu bar or the accelerator.
    void OnCommand(Command command);

signals:
    // The window has closed and the vault was written; the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* AddCommand(Command command, const QString& label);
    QToolButton* AddImageButton(Command command, const QString& icon, int tooltip);
    // A command missing from the list is a separator.
    QToolButton* AddMenuButton(int caption,
                               const std::initializer_list<std::optional<Command>>& commands);

    void LockOnSwitch();

    DeviceSettings& settings_;
    platform::MessageBoxPresenter& boxes_;
    platform::Clock& clock_;
    std::filesystem::path documents_;
    QToolBar* menuBar_ = nullptr;
    MainView* view_ = nullptr;
    std::map<Command, QAction*> actions_;
    std::map<int, QToolButton*> menuButtons_;
    bool bClosing_ = false;
};

}  // namespace cofrix::device
