#pragma once

#include <QFont>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "device/app/TreeViewState.h"
#include "device/store/DeviceStore.h"
#include "vault/Vault.h"

namespace cofrix::platform {
class Clock;
class MessageBoxPresenter;
class SecretClipboard;
class VaultFindFilter;
class VaultItemModel;
}  // namespace cofrix::platform

class QKeyEvent;
class QLabel;
class QScrollArea;

namespace cofrix::device {

class ActivityWatch;
class CategoryTree;
class DetailPane;
class DiskSync;
class FindBar;
class FindController;
class LockTimer;
class VaultCommands;
enum class Command;
class VaultLock;
struct DeviceSettings;

// The main screen: the category tree over the (scrolled) detail pane. It owns the store and the
// lock timer, opens the vault once right after it is created, runs the commands, and writes the
// vault back at every lock and when it goes away.
class MainView : public QWidget {
    Q_OBJECT

public:
    MainView(DeviceSettings& settings, platform::MessageBoxPresenter& boxes,
             const std::filesystem::path& documentsFolder, platform::Clock& clock,
             QWidget* parent = nullptr);
    ~MainView() override;

    [[nodiscard]] CategoryTree* Tree() const { return m_tree; }
    // The vault in memory, as the tree and the store see it.
    [[nodiscard]] platform::VaultItemModel& Model() const { return *m_model; }
    [[nodiscard]] DetailPane* Pane() const { return m_pane; }
    DeviceStore& Store() { return m_store; }
    platform::MessageBoxPresenter& Boxes() { return m_boxes; }
    platform::Clock& Clock() { return m_clock; }
    LockTimer& Timer() { return *m_lockTimer; }
    [[nodiscard]] bool IsLocked() const;
    // The vault is on screen: opened and not yet closed.
    [[nodiscard]] bool IsShown() const { return m_vaultShown && !m_destroyed; }
    // The data file could not be read completely: what was read is shown, nothing is saved.
    [[nodiscard]] bool IsReadOnly() const { return m_readOnly; }
    // A command is running; its dialogs may hold nodes of the tree.
    [[nodiscard]] bool InCommand() const { return m_commandDepth > 0; }
    DiskSync& Sync() { return *m_sync; }
    platform::SecretClipboard& Clipboard() { return *m_clipboard; }

    // Find: the search box at the top of the screen and the filter behind it. Typing in the
    // box narrows the tree (FindBar::Box() is where a person or a benchmark types).
    [[nodiscard]] FindBar* Finder() const;
    platform::VaultFindFilter& Filter();
    [[nodiscard]] bool IsFinding() const;
    void ShowFind();
    void EndFind();

    // Writes the vault at a save point, merging in what changed elsewhere; the cause when
    // nothing was written.
    [[nodiscard]] std::error_code SaveVault();
    // Why the store could not read or write, given the cause it returned: the file and what
    // was not read or written.
    [[nodiscard]] QString FailureCause(std::error_code error) const;
    // Merges in what changed elsewhere, writing nothing.
    void RefreshFromDisk();
    // Merges a sync service's conflict copy into the tree, keeping the view; writes nothing.
    [[nodiscard]] SyncResult MergeOtherFile(const std::filesystem::path& other);

    // Asks for the password and loads the vault, or starts a new one; runs once, queued when
    // the view is created.
    void OpenVault();

    // Shows the tree's selection in the pane.
    void RefreshDetailPane();

    // A command of the menu bar, the context menu or the lock timer; false when the view has
    // none of that number.
    bool OnCommand(Command id);
    // The command runs once the current event is done.
    void PostCommand(Command id);

    // The tap-and-hold menu of the node at a screen position.
    void OnContextMenu(const QPoint& globalPos);
    // The tap-and-hold menu of the value at a screen position in the detail pane.
    void OnValueMenu(const QPoint& globalPos);

    // What dialogs, focus and activation do to the lock timer.
    void PauseLockTimer();
    void ResumeLockTimer();

    // The view is going away: the timer stops and the vault is written. Runs once.
    void OnDestroy();

    void ShowError(const QString& text);
    void PostClose();

signals:
    // The open sequence got through: the vault is shown.
    void vaultOpened();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ProtectVault(std::unique_ptr<VaultKey> key);
    // The store's warnings beside a save that went on, one a line; empty when there were none.
    [[nodiscard]] QString SaveWarnings() const;
    // What could be read is shown with a note that nothing will be written.
    void EnterReadOnly();
    void OnSelectionChanged();
    void ExpandAll(bool expand);
    void Lock();
    void Options();
    // What a merge keeps on screen: the selection and the expanded categories.
    void KeepView();
    void RestoreView();
    void Relayout();

    DeviceSettings& m_settings;
    platform::MessageBoxPresenter& m_boxes;
    platform::Clock& m_clock;
    std::unique_ptr<LockTimer> m_lockTimer;
    // The vault, the model the tree and the store share, and the Find filter the tree shows;
    // the tree lets go of them before they go.
    Vault m_vault;
    std::unique_ptr<platform::VaultItemModel> m_model;
    std::unique_ptr<platform::VaultFindFilter> m_filter;
    CategoryTree* m_tree;
    DetailPane* m_pane;
    // Holds the pane, which may be taller than its share of the screen.
    QScrollArea* m_paneArea;
    QFont m_treeFont;
    DeviceStore m_store;
    std::unique_ptr<VaultCommands> m_commands;
    std::unique_ptr<VaultLock> m_lock;
    ActivityWatch* m_watch = nullptr;
    DiskSync* m_sync = nullptr;
    TreeViewState m_keptView;
    int m_commandDepth = 0;
    bool m_opened = false;
    bool m_vaultShown = false;
    bool m_destroyed = false;
    bool m_readOnly = false;
    QLabel* m_readOnlyNote = nullptr;
    platform::SecretClipboard* m_clipboard = nullptr;
    std::unique_ptr<FindController> m_find;
};

}  // namespace cofrix::device
