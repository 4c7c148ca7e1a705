#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace cofrix::test {

using SteadyClock = std::chrono::steady_clock;

// Looks at `done` every 100 ms until it holds or `deadline` passes; whether it held.
bool WaitUntil(SteadyClock::time_point deadline, const std::function<bool()>& done);

// The syncthing program on PATH, if there is one.
std::optional<std::filesystem::path> FindSyncthing();

// A child process with its output in a file. Ended when this goes: SIGTERM, then SIGKILL when
// it has not gone within a few seconds; it is also killed should this process die first.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::filesystem::path& output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit status once it ended within `wait`.
    std::optional<int> Wait(std::chrono::milliseconds wait);
    bool Running();
    void Stop();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct HttpReply {
    int status = 0;  // 0: no reply
    std::string body;
};

// One HTTP/1.0 request to 127.0.0.1:`port`, answered within a few seconds or not at all.
HttpReply HttpRequest(int port, std::string_view method, std::string_view target,
                      std::string_view apiKey);

// One Syncthing instance of the pair: its home, its copy of the shared folder and its REST API.
struct SyncthingDevice {
    std::string name;
    std::filesystem::path home;
    std::filesystem::path folder;
    std::string id;
    int listenPort = 0;
    int guiPort = 0;
    std::string apiKey;
    std::unique_ptr<ChildProcess> process;

    // The parsed reply of a GET; nothing when it failed.
    std::optional<nlohmann::json> Get(std::string_view target) const;
    bool Post(std::string_view target) const;
    std::string LogTail() const;
};

// Two Syncthing instances on this machine sharing one folder over loopback only: no discovery,
// relays, NAT, reporting or upgrades.
class SyncthingPair {
public:
    static constexpr char kFolderId[] = "cofrix-vault";

    // Starts both and waits for their connection. Throws std::runtime_error saying why not.
    SyncthingPair(const std::filesystem::path& syncthing, const std::filesystem::path& root,
                  SteadyClock::time_point deadline);
    ~SyncthingPair();
    SyncthingPair(const SyncthingPair&) = delete;
    SyncthingPair& operator=(const SyncthingPair&) = delete;

    SyncthingDevice& A() { return a_; }
    SyncthingDevice& B() { return b_; }

    bool Connected();
    bool Disconnected();
    // Cuts or restores the link. Only A pauses B: B keeps dialling and is back within a second
    // of the resume, where a pause on both sides waited some twenty seconds to reconnect.
    bool Pause();
    bool Resume();
    // Makes each side notice its own changes now.
    bool ScanBoth();
    // Both idle, and each holds all the other announced.
    bool Settled();
    std::string LogTails() const;

private:
    void Start(SyncthingDevice& device);

    std::filesystem::path syncthing_;
    std::filesystem::path root_;
    SteadyClock::time_point deadline_;
    SyncthingDevice a_;
    SyncthingDevice b_;
};

}  // namespace cofrix::test
