#pragma once

#include <QMainWindow>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>

#include <memory>
#include <vector>

#include "vault/DataStore.h"
#include "vault/Vault.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;

namespace cofrix::platform {
class Clock;
class FileDialogPresenter;
class HelpWindow;
class MessageBoxPresenter;
class SecretClipboard;
class VaultFindFilter;
class VaultItemModel;
}  // namespace cofrix::platform

namespace cofrix::desktop {

class CommandTable;
class Configs;
class FindBar;
class FindController;
class InactivityCountdown;
class KeyboardIndicator;
class KeyboardStateProbe;
class SharedFileSync;
class StoreMessages;
class VaultTree;
class WebLauncher;

// What the main window works with, handed in by the entry point (or a test).
struct MainFormServices {
    Configs& configs;
    platform::MessageBoxPresenter& boxes;
    platform::FileDialogPresenter& fileDialogs;
    platform::Clock& clock;
};

// The program's only top-level window. It holds the vault in memory, shown through the vault
// model and the Find filter: the store fills the model while loading and reads it when saving. It
// finds or creates the data file at start-up, shows the selected node's details, and writes the
// vault and the settings when it closes.
class MainForm : public QMainWindow {
    Q_OBJECT

public:
    enum class State { Starting, Unlocked, Locked };

    explicit MainForm(MainFormServices services, QWidget* parent = nullptr);
    ~MainForm() override;

    // The start-up steps: settings, data file, unlock, tree. False when the program is to
    // end; the window has then run its closing steps already. The settings are saved in
    // either case.
    [[nodiscard]] bool StartUp();

    // The closing steps, run once: window bounds, vault, store, settings.
    void Shutdown();

    // A later start asked for `file`: another data file than this window's is not opened,
    // and the user is told so.
    void TellFileNotOpened(const QString& file);

    // Fills the detail list and the note pane for a node of the vault model (an invalid index
    // empties them).
    void LoadItem(const QModelIndex& node);
    void RefreshDetails();

    // Runs the command under `key`, as a click on its menu entry would. False for a key that
    // is not in the command table.
    bool Dispatch(const QString& key);

    [[nodiscard]] State CurrentState() const { return m_state; }
    // The data file could not be read completely: what was read is shown, nothing is saved.
    [[nodiscard]] bool IsReadOnly() const { return m_readOnly; }
    [[nodiscard]] bool IsHidingPasswords() const { return m_hidePwd; }
    [[nodiscard]] DataStore* Store() const { return m_mainData.get(); }
    [[nodiscard]] VaultTree* Tree() const { return m_mainTree; }
    [[nodiscard]] platform::VaultItemModel& Model() const { return *m_model; }
    [[nodiscard]] QTableWidget* List() const { return m_mainList; }
    [[nodiscard]] QPlainTextEdit* Note() const { return m_noteBox; }
    [[nodiscard]] CommandTable& Commands() const { return *m_commands; }
    [[nodiscard]] InactivityCountdown& SecuTimer() const { return *m_secuTimer; }
    [[nodiscard]] platform::SecretClipboard& Clipboard() const { return *m_clipboard; }
    [[nodiscard]] QMenu* TreePopup() const { return m_treePopup; }
    [[nodiscard]] QMenu* ListPopup() const { return m_listPopup; }
    // The search box above the tree: Find shows it, typing in it narrows the tree.
    [[nodiscard]] FindBar* Finder() const;
    // The tree shows only what matches the search.
    [[nodiscard]] bool IsFiltering() const;
    // The record of the item waiting to be pasted; empty when no cut is pending.
    [[nodiscard]] const std::shared_ptr<DataItem>& PendingCut() const { return m_clipItem; }
    // Created by the first help command.
    [[nodiscard]] platform::HelpWindow* Help() const { return m_help; }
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
    [[nodiscard]] bool RunStartUp();
    void CreateStore(const QString& path);
    [[nodiscard]] bool StartNewVault();
    [[nodiscard]] bool LoadVault();
    // Tells which file could not be read, why, and what follows.
    void TellFailedLoad();
    // After a failed load: asks to put the backup in the data file's place, once a run.
    [[nodiscard]] bool OfferBackup();
    void EnterReadOnly();
    // Asks for the password of the file the store read, keeping the keys for the load.
    void AskStartPassword();
    // Hands the load the keys of the password asked for before it.
    void OnCheckPassword(CheckPasswordEventArgs& e);
    // Whether a vault of that version would be offered protection after its unlock.
    [[nodiscard]] bool WouldOfferProtection(std::int32_t version);
    // Once a run, after unlocking a file of an old format: offers to protect it. Queued at the
    // start, once the window is up.
    void OfferProtection();
    [[nodiscard]] QString DataFilePath() const;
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

    // An item's decrypted description, the text of its node.
    [[nodiscard]] QString Description(const DataItem& item) const;
    // The save point: the store writes the whole tree (unless the vault in memory is damaged).
    bool SaveVault();

    // Whether a merge from the data file may change the tree now (SharedFileSync asks).
    [[nodiscard]] bool IsFreeForMerge() const;
    // The pending cut follows its node through a merge: gone with it, or its new record.
    void FollowCut();
    // After a merge the search, the details and the cut and paste commands follow the tree.
    void FollowMerge();

    void StartSecuTimer();
    void StopSecuTimer();
    void RestartSecuTimer();
    // A dialog, menu or other window of the program stands before the main window.
    [[nodiscard]] bool OtherWindowInFront() const;
    void EndAfterCorruption();

    MainFormServices m_services;
    State m_state = State::Starting;
    bool m_hidePwd = true;
    bool m_shown = false;
    bool m_closed = false;
    bool m_corrupt = false;
    bool m_readOnly = false;
    bool m_backupOffered = false;
    bool m_protectOffered = false;
    // The keys of the password typed at the start, until the load takes them.
    std::unique_ptr<VaultKey> m_startKey;
    // The password typed at the start, kept only until the protection offer is answered.
    std::u16string m_loginPwd;

    std::unique_ptr<StoreMessages> m_storeMessages;
    std::unique_ptr<DataStore> m_mainData;
    // The vault in memory, the model the windows and the store work through, and Find's view.
    Vault m_vault;
    platform::VaultItemModel* m_model = nullptr;
    platform::VaultFindFilter* m_filter = nullptr;
    // The category a load is filling: the one read last.
    Vault::Category* m_curParent = nullptr;

    VaultTree* m_mainTree = nullptr;
    QTableWidget* m_mainList = nullptr;
    QPlainTextEdit* m_noteBox = nullptr;
    QSplitter* m_mainSplit = nullptr;
    QSplitter* m_rightSplit = nullptr;
    QLabel* m_readyPanel = nullptr;
    std::unique_ptr<KeyboardStateProbe> m_keyboard;
    KeyboardIndicator* m_capsPanel = nullptr;
    KeyboardIndicator* m_numPanel = nullptr;
    CommandTable* m_commands = nullptr;
    QMenu* m_treePopup = nullptr;
    QMenu* m_listPopup = nullptr;
    // Find: the box above the tree narrows it.
    FindController* m_find = nullptr;
    InactivityCountdown* m_secuTimer = nullptr;
    platform::SecretClipboard* m_clipboard = nullptr;

    // Changes another device made to the data file, merged in while the vault is open.
    SharedFileSync* m_sync = nullptr;
    int m_commandDepth = 0;

    std::shared_ptr<DataItem> m_clipItem;
    QPersistentModelIndex m_clipNode;  // the node ClipItem was cut from
    platform::HelpWindow* m_help = nullptr;
    std::unique_ptr<WebLauncher> m_systemWeb;
    WebLauncher* m_web = nullptr;
};

}  // namespace cofrix::desktop
