#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>

#include "vault/DataStore.h"

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;

namespace cofrix::platform {
class Clock;
class FileDialogPresenter;
class MessageBoxPresenter;
class Timer;
}  // namespace cofrix::platform

namespace cofrix::desktop {

class CommandTable;
class Configs;
class KeyboardIndicator;
class KeyboardStateProbe;
class StoreMessages;
class VaultNode;
class VaultTree;

// What the main window works with, handed in by the entry point (or a test).
struct MainFormServices {
    Configs& configs;
    platform::MessageBoxPresenter& boxes;
    platform::FileDialogPresenter& fileDialogs;
    platform::Clock& clock;
};

// The program's only top-level window. Its tree is the vault in memory: the store fills it
// while loading and walks it when saving. It finds or creates the data file at start-up,
// shows the selected node's details, and writes the vault and the settings when it closes.
class MainForm : public QMainWindow {
    Q_OBJECT

public:
    enum class State { Starting, Unlocked, Locked };

    explicit MainForm(MainFormServices services, QWidget* parent = nullptr);
    ~MainForm() override;

    // The start-up steps: settings, data file, unlock, tree. False when the program is to
    // end; the window has then run its closing steps already. The settings are saved in
    // either case.
    bool StartUp();

    // The closing steps, run once: window bounds, vault, store, settings.
    void Shutdown();

    // Fills the detail list and the note pane for a node (nullptr empties them).
    void LoadItem(const VaultNode* node);
    void RefreshDetails();

    // Runs the command under `key`, as a click on its menu entry would.
    void Dispatch(const QString& key);

    State CurrentState() const { return state_; }
    bool IsHidingPasswords() const { return bHidePwd; }
    DataStore* Store() const { return MainData.get(); }
    VaultTree* Tree() const { return MainTree; }
    QTableWidget* List() const { return MainList; }
    QPlainTextEdit* Note() const { return NoteBox; }
    CommandTable& Commands() const { return *commands_; }
    platform::Timer& SecuTimer() const { return *secuTimer_; }

    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 400;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Start-up.
    bool RunStartUp();
    void CreateStore(const QString& path);
    bool StartNewVault();
    bool LoadVault();
    void OnCheckPassword(CheckPasswordEventArgs& e);
    void OnLoadCategory(CategoryEventArgs& e);
    void OnLoadItem(ItemEventArgs& e);
    QWidget* BoxOwner();

    // Layout and commands.
    void BuildWindow();
    void BuildCommands();
    bool OnFileMenu(const QString& key);
    bool OnViewMenu(const QString& key);
    bool OnToolsMenu(const QString& key);
    bool OnHelpMenu(const QString& key);
    bool OnPopupMenu(const QString& key);
    void OnSelectionChanged();

    void StartSecuTimer();
    void StopSecuTimer();
    void RestartSecuTimer();
    void EndAfterCorruption();

    MainFormServices services_;
    State state_ = State::Starting;
    bool bHidePwd = true;
    bool shown_ = false;
    bool closed_ = false;
    bool corrupt_ = false;

    std::unique_ptr<StoreMessages> storeMessages_;
    std::unique_ptr<DataStore> MainData;
    VaultNode* CurParent = nullptr;

    VaultTree* MainTree = nullptr;
    QTableWidget* MainList = nullptr;
    QPlainTextEdit* NoteBox = nullptr;
    QSplitter* mainSplit_ = nullptr;
    QSplitter* rightSplit_ = nullptr;
    QLabel* readyPanel_ = nullptr;
    std::unique_ptr<KeyboardStateProbe> keyboard_;
    KeyboardIndicator* capsPanel_ = nullptr;
    KeyboardIndicator* numPanel_ = nullptr;
    CommandTable* commands_ = nullptr;
    std::unique_ptr<platform::Timer> secuTimer_;
};

}  // namespace cofrix::desktop
