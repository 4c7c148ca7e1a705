#pragma once

#include <QObject>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "device/store/DeviceStore.h"
#include "platform/DataFileWatcher.h"

class QLabel;

namespace cofrix::platform {
class Timer;
}  // namespace cofrix::platform

namespace cofrix::device {

class MainView;

// Keeps the open vault in step with the data file that other devices change through a sync
// service: merges a change into the tree once it has settled, or as soon as no dialog, menu
// or lock stands in the way, and tells the user what the merge did. Writes nothing itself;
// the lock and the close stay the save points.
class DiskSync : public QObject, public DeviceSyncHost {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kNoteTime{4};

    explicit DiskSync(MainView& view);
    ~DiskSync() override;

    // Watches the data file while the vault is shown; Stop() for good.
    void Start();
    void Stop();

    // A dialog, menu or lock ended: a change that waited for it is merged next.
    void MergeWhenFree();
    [[nodiscard]] bool HasPending() const { return m_pending; }

    // The brief note on the main screen after a merge.
    [[nodiscard]] QLabel* Note() const { return m_note; }

    // DeviceSyncHost
    std::optional<std::u16string> AskFilePassword(
        const std::function<bool(std::u16string_view)>& accepts) override;
    // The same prompt, the password checked off the interface thread.
    std::unique_ptr<VaultKey> AskFileKey(const KeyRequest& request) override;
    std::optional<bool> ConfirmRemovals(std::size_t removing, std::size_t held) override;
    void Synced(const SyncResult& result) override;
    PasswordChoice ChoosePassword(const std::filesystem::path& copy) override;

private:
    // What identifies the data file's content without reading it.
    struct Stamp {
        std::filesystem::file_time_type written;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };

    void OnFileChanged();
    void TryMerge();
    // Asks once a run about each sync service's conflict copy beside the data file.
    void OfferConflictCopies();
    // One question for the sync service's copies of the backup not asked about this run.
    void OfferRemovingBackupCopies(const std::vector<std::filesystem::path>& copies);
    // After a merge: our own "not merged" copies whose contents the vault now holds all of.
    void OfferRemovingHeldCopies(const std::filesystem::path& justWritten);
    // One question (told how many), Yes removing the copies not asked about before this run.
    void OfferRemoving(const std::vector<std::filesystem::path>& copies,
                       QString (*question)(int count));
    [[nodiscard]] bool Busy() const;
    [[nodiscard]] std::optional<Stamp> DataFileStamp() const;
    void ShowNote();

    MainView& m_view;
    platform::DataFileWatcher m_watcher;
    QLabel* m_note;
    std::unique_ptr<platform::Timer> m_noteTimer;
    // A file that could not be merged is not asked about again until it changes.
    std::optional<Stamp> m_declined;
    bool m_pending = false;
    bool m_conflictCheck = false;
    std::set<std::filesystem::path> m_offered;
    // The conflict copy being merged, named when its password is asked for.
    std::filesystem::path m_mergingCopy;
    bool m_running = false;
    bool m_stopped = false;
};

}  // namespace cofrix::device
