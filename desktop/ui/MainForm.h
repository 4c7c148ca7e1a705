#pragma once

#include <QMainWindow>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "vault/DataStore.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;

namespace cofrix::platform {
class Clock;
class DataFileWatcher;
class FileDialogPresenter;
class HelpWindow;
class MessageBoxPresenter;
class SecretClipboard;
class Timer;
}  // namespace cofrix::platform

namespace cofrix::desktop {

class CommandTable;
class Configs;
class FindBar;
class InactivityCountdown;
class KeyboardIndicator;
class KeyboardStateProbe;
class StoreMessages;
class TreeFinder;
class VaultNode;
class VaultTree;
class WebLauncher;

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

    // Runs the command under `key`, as a click on its menu entry would. False for a key that
    // is not in the command table.
    bool Dispatch(const QString& key);

    State CurrentState() const { return state_; }
    // The data file could not be read completely: what was read is shown, nothing is saved.
    bool IsReadOnly() const { return readOnly_; }
    bool IsHidingPasswords() const { return bHidePwd; }
    DataStore* Store() const { return MainData.get(); }
    VaultTree* Tree() const { return MainTree; }
    QTableWidget* List() const { return MainList; }
    QPlainTextEdit* Note() const { return NoteBox; }
    CommandTable& Commands() const { return *commands_; }
    InactivityCountdown& SecuTimer() const { return *secuTimer_; }
    platform::SecretClipboard& Clipboard() const { return *clipboard_; }
    QMenu* TreePopup() const { return treePopup_; }
    QMenu* ListPopup() const { return listPopup_; }
    // The search box above the tree: Find shows it, typing in it narrows the tree.
    FindBar* Finder() const { return findBar_; }
    // The tree shows only what matches the search.
    bool IsFiltering() const;
    // The record of the item waiting to be pasted; empty when no cut is pending.
    const std::shared_ptr<DataItem>& PendingCut() const { return ClipItem; }
    // Created by the first help command.
    platform::HelpWindow* Help() const { return help_; }
    // Where the web commands open their pages; the system's browser unless a test says otherwise.
    void SetWebLauncher(WebLauncher* launcher);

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
    // After a failed load: asks to put the backup in the data file's place, once a run.
    bool OfferBackup();
    void EnterReadOnly();
    void OnCheckPassword(CheckPasswordEventArgs& e);
    void OnLoadCategory(CategoryEventArgs& e);
    void OnLoadItem(ItemEventArgs& e);
    QWidget* BoxOwner();

    // Layout and commands.
    void BuildWindow();
    void BuildCommands();
    void OnSelectionChanged();
    void OnTreeMenuRequested(const QPoint& position);
    void OnListMenuRequested(const QPoint& position);
    void UpdateClipCommands();

    // The commands.
    void NewCategory();
    void NewItem();
    void ModifySelection();
    void DeleteSelection();
    void MakeCopy();
    void CutItem();
    void PasteItem();
    void CopyValue();
    void TogglePassword();
    void EditFieldDescriptions();
    void ExportXml();
    void ImportXml();
    void ShowHelp(const QString& topic);
    void OpenWebPage(const QString& address);
    void LockVault();
    void ChangePassword();
    void ShowOptions();
    void ShowAbout();

    // Find: the box narrows the tree; Escape puts back the selection and expansion of before.
    void OpenFind();
    void FilterTree(const QString& text);
    void SelectFirstMatch();
    // Shows the whole tree again and hides the box, either putting back the selection of
    // before the search or keeping the current one in view.
    void EndFind(bool restoreSelection);
    // A node the filter hides is never acted on: the selection leaves it.
    void DropHiddenSelection();

    // Selects a node, makes it the current one and scrolls it into view.
    void ShowNode(VaultNode* node);
    // An item's decrypted description, the text of its node.
    QString Description(const DataItem& item) const;
    // The save point: the store writes the whole tree (unless the vault in memory is damaged).
    bool SaveVault();

    // Changes another device made to the data file, merged in while the vault is open.
    void WatchDataFile();
    void OnDataFileChanged();
    // Merges a change seen on disk, unless the user is in the middle of something.
    void RunPendingMerge();
    void OfferConflictCopies();
    bool MergeMustWait() const;
    void OnFilePassword(FilePasswordEventArgs& e);
    void OnMergeChanges(MergePlan& plan);
    void OnSynced(const SyncResult& result);

    void StartSecuTimer();
    void StopSecuTimer();
    void RestartSecuTimer();
    // A dialog, menu or other window of the program stands before the main window.
    bool OtherWindowInFront() const;
    void EndAfterCorruption();

    MainFormServices services_;
    State state_ = State::Starting;
    bool bHidePwd = true;
    bool shown_ = false;
    bool closed_ = false;
    bool corrupt_ = false;
    bool readOnly_ = false;
    bool backupOffered_ = false;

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
    QMenu* treePopup_ = nullptr;
    QMenu* listPopup_ = nullptr;
    FindBar* findBar_ = nullptr;
    std::unique_ptr<TreeFinder> finder_;
    // What the tree showed when the search began.
    VaultNode* selectedBeforeFind_ = nullptr;
    std::vector<VaultNode*> expandedBeforeFind_;
    InactivityCountdown* secuTimer_ = nullptr;
    platform::SecretClipboard* clipboard_ = nullptr;

    platform::DataFileWatcher* watcher_ = nullptr;
    std::unique_ptr<platform::Timer> mergeRetry_;
    bool mergePending_ = false;
    bool conflictCheck_ = false;
    std::set<std::filesystem::path> offeredCopies_;
    bool syncing_ = false;
    int commandDepth_ = 0;
    // The data file the user would not give the password of; not asked again until it changes.
    struct FileStamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        bool operator==(const FileStamp&) const = default;
    };
    std::optional<FileStamp> StampOfDataFile() const;
    std::optional<FileStamp> declined_;

    std::shared_ptr<DataItem> ClipItem;
    VaultNode* clipNode_ = nullptr;  // the node ClipItem was cut from
    platform::HelpWindow* help_ = nullptr;
    std::unique_ptr<WebLauncher> systemWeb_;
    WebLauncher* web_ = nullptr;
};

}  // namespace cofrix::desktop
