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
struct ShellEnvironment;

// The handheld program's main window: the main screen over the menu bar at the bottom.
class MainFrame : public QMainWindow {
    Q_OBJECT

public:
    // The settings are the process's record, which the options change; the clock drives the
    // lock timer and stamps changed items.
    MainFrame(DeviceSettings& settings, platform::MessageBoxPresenter& boxes,
              std::filesystem::path documentsFolder, platform::Clock& clock);
    ~MainFrame() override;

    // Sizes the window for the available geometry of its screen and the shell it runs in, as
    // PlaceFrame says; a maximised or full-screen state takes effect when it is shown.
    void FitTo(const QRect& available, const ShellEnvironment& shell);

    // Builds the menu bar and the main screen; false when the window cannot be made.
    [[nodiscard]] bool Create();

    [[nodiscard]] MainView* View() const { return m_view; }
    [[nodiscard]] QToolBar* MenuBar() const { return m_menuBar; }
    [[nodiscard]] QAction* Action(Command command) const;
    [[nodiscard]] QToolButton* MenuButton(int caption) const;
    [[nodiscard]] bool IsClosing() const { return m_closing; }

    // A command from the menu bar or the accelerator.
    void OnCommand(Command command);

    void setVisible(bool visible) override;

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

    DeviceSettings& m_settings;
    platform::MessageBoxPresenter& m_boxes;
    platform::Clock& m_clock;
    std::filesystem::path m_documents;
    QToolBar* m_menuBar = nullptr;
    MainView* m_view = nullptr;
    std::map<Command, QAction*> m_actions;
    std::map<int, QToolButton*> m_menuButtons;
    bool m_closing = false;
    // The state FitTo chose, until the window is shown with it.
    std::optional<Qt::WindowStates> m_shownState;
};

}  // namespace cofrix::device
