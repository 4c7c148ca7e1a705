#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "vault/DataStore.h"

class QLabel;
class QWidget;

namespace cofrix::platform {
class Clock;
class DataFileWatcher;
class MessageBoxPresenter;
class Timer;
}  // namespace cofrix::platform

namespace cofrix::desktop {

class VaultTree;

// Keeps the open vault in step with a data file that other devices change through a sync
// service: a settled change on disk is merged into the tree as soon as nothing the user is in
// the middle of stands in the way, the service's conflict copies are offered for merging, and
// the store's questions during a merge and what came of it go to the user. It writes only
// through the window's save point.
class SharedFileSync : public QObject {
    Q_OBJECT

public:
    // What the sync needs of the window whose tree it keeps up to date.
    struct Hooks {
        // Whether the window is free for a merge: unlocked, and no command running.
        std::function<bool()> windowFree;
        // The window's save point; true when the vault was written.
        std::function<bool()> save;
        // A merge changed the tree: what the window shows follows it.
        std::function<void()> merged;
    };

    // `window` owns the message boxes once shown; `status` is where a merge is told.
    SharedFileSync(QWidget& window, VaultTree& tree, QLabel& status,
                   platform::MessageBoxPresenter& boxes, platform::Clock& clock, Hooks hooks);
    ~SharedFileSync() override;

    // Answers the store's questions during a merge and shows what came of it.
    void Attach(DataStore& store);
    // Watches the attached store's data file while the vault is open; Stop() for good.
    void Start();
    void Stop();
    // A command, dialog or lock ended: a change that waited for it is merged now.
    void MergeWhenFree();
    // Looks again for conflict copies (after an unlock), then merges what waits.
    void LookForCopies();

    // Holds merges back while the store writes or the vault's keys change.
    class Hold {
    public:
        explicit Hold(SharedFileSync& sync)
            : m_sync(sync), m_was(std::exchange(sync.m_busy, true)) {}
        ~Hold() { m_sync.m_busy = m_was; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        SharedFileSync& m_sync;
        bool m_was;
    };

private:
    // What identifies the data file's content without reading it.
    struct FileStamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        bool operator==(const FileStamp&) const = default;
    };

    void OnDataFileChanged();
    [[nodiscard]] bool MergeMustWait() const;
    void OfferConflictCopies();
    // One question for the sync service's copies of the backup, not asked before this run.
    void OfferRemovingBackupCopies(const std::vector<std::filesystem::path>& copies);
    // After a merge: our own "not merged" copies whose contents the vault now holds all of.
    void OfferRemovingHeldCopies(const std::filesystem::path& justWritten);
    // One question, Yes removing the copies not asked about before this run.
    void OfferRemoving(const std::vector<std::filesystem::path>& copies, const QString& question);
    void OnFilePassword(FilePasswordEventArgs& e);
    void OnChoosePassword(ChoosePasswordEventArgs& e);
    void OnConfirmRemovals(RemovalsEventArgs& e);
    // Applies the merge to the vault model, keeping the selection where it can.
    void OnMergeChanges(MergePlan& plan);
    void OnSynced(const SyncResult& result);
    [[nodiscard]] std::optional<FileStamp> StampOfDataFile() const;
    [[nodiscard]] QWidget* BoxOwner() const;
    // A question to the user, Yes the default: true for Yes.
    [[nodiscard]] bool AskYes(const QString& question) const;

    QWidget& m_window;
    VaultTree& m_tree;
    QLabel& m_status;
    platform::MessageBoxPresenter& m_boxes;
    platform::Clock& m_clock;
    Hooks m_hooks;
    DataStore* m_store = nullptr;

    platform::DataFileWatcher* m_watcher = nullptr;
    std::unique_ptr<platform::Timer> m_retry;
    bool m_pending = false;
    bool m_conflictCheck = false;
    bool m_stopped = false;
    bool m_busy = false;
    std::set<std::filesystem::path> m_offeredCopies;
    // The conflict copy being merged, named when its password is asked for.
    std::filesystem::path m_mergingCopy;
    // The data file the user would not give the password of; not asked again until it changes.
    std::optional<FileStamp> m_declined;
};

}  // namespace cofrix::desktop
