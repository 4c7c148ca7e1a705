/*
 * Runs two real Syncthing processes on the loopback interface and lets a test watch and steer them
 * through their REST API. SyncthingPair prepares a home, a key and an ID for each device, writes
 * the two configs that name each other, starts both and waits until they are connected.
 * ChildProcess owns each process and stops it when destroyed, also when the setup throws halfway.
 * Requests go through a small HTTP client whose failures look like "no answer", so the waits
 * simply poll again until the deadline.
 */
#include "sync/Syncthing.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace cofrix::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The condition is tried before the clock is read, so it runs at least once even when the deadline
// has already passed. A slow condition can overrun the deadline, as it is never interrupted.
bool WaitUntil(SteadyClock::time_point deadline, const std::function<bool()>& done) {
    for (;;) {
        if (done()) {
            return true;
        }
        if (SteadyClock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(100ms);
    }
}

std::optional<fs::path> FindSyncthing() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry in PATH, as in "/usr/bin::/bin", means the current folder.
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / "syncthing";
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const fs::path& output) {
    // Everything the child needs is made before the fork: after it only exec-safe calls.
    std::vector<char*> args;
    for (const auto& arg : argv) {
        // The pointers borrow from the caller's strings, which outlive the constructor; execve
        // takes them as non-const but does not write to them. Both arrays must end in a null
        // pointer.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : env) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    // Both descriptors close on exec, but the copies dup2 makes on 0, 1 and 2 do not, so the new
    // program inherits just those three.
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0) {
        if (out >= 0)
            ::close(out);
        if (in >= 0)
            ::close(in);
        throw std::runtime_error("cannot open " + output.string());
    }
    // Taken before the fork so the child can tell whether its parent is still the same. If the
    // parent died before prctl took effect, no death signal would come, and the comparison catches
    // that gap.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Killed with us, so a crashed or killed test leaves no Syncthing behind.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(in);
    // Checked only after both descriptors are closed, so a failed fork leaks neither. The
    // destructor does not run when a constructor throws.
    if (pid_ < 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

ChildProcess::~ChildProcess() {
    Stop();
}

// Gives the exit status, or nothing if the process is still running when the time is up; it is
// left running then, and a later call can wait again.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds wait) {
    const auto deadline = SteadyClock::now() + wait;
    WaitUntil(deadline, [this] { return !Running(); });
    return status_;
}

// Also collects the exit status: the first call after the process ends reaps it and fills status_.
// From then on the pid is not used again, as the system may hand it to another process.
bool ChildProcess::Running() {
    if (status_ || pid_ <= 0) {
        return false;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // Follows the shell's convention for a death by signal: SIGKILL, which is 9, gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

// Asks politely first so that Syncthing can close its database, then kills after ten seconds.
// Calling it again is harmless, because status_ is set by then and Running returns false.
void ChildProcess::Stop() {
    if (!Running()) {
        return;
    }
    ::kill(pid_, SIGTERM);
    if (!Wait(10s)) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Recorded by hand because this waitpid bypasses Running; without it a later call would
        // wait on a pid that is already reaped.
        status_ = 128 + SIGKILL;
    }
}

namespace {

class Socket {
public:
    // A failed socket call leaves fd_ at -1 instead of throwing, so users of this type test fd()
    // themselves.
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor a second time.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Port and address are stored in network byte order. Port 0 lets the kernel choose a free one when
// binding.
sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Ports nobody listens on now: all bound at once, so they differ.
std::vector<int> FreePorts(std::size_t count) {
    // The sockets stay open until the function returns; closing one inside the loop would let the
    // kernel give out its port again.
    std::deque<Socket> sockets(count);
    std::vector<int> ports;
    for (auto& socket : sockets) {
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        // After bind, getsockname overwrites `address` with the port the kernel picked.
        if (socket.fd() < 0 ||
            ::bind(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no free loopback port");
        }
        ports.push_back(ntohs(address.sin_port));
    }
    return ports;
}

std::string RandomKey() {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    // The bounds are inclusive and sizeof counts the terminating zero: 63 - 2 = 61 is the index of
    // the last character, '9'.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string key;
    for (int i = 0; i < 32; ++i) {
        key += kChars[pick(random)];
    }
    return key;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DeviceElement(const SyncthingDevice& device, bool self) {
    // A device needs no address to dial itself. The other one gets its fixed port, since discovery
    // is switched off in the config and nothing else would tell where it listens.
    const std::string address =
        self ? "dynamic" : "tcp://127.0.0.1:" + std::to_string(device.listenPort);
    return "    <device id=\"" + device.id + "\" name=\"" + device.name +
           "\" compression=\"metadata\" introducer=\"false\" skipIntroductionRemovals=\"false\""
           " introducedBy=\"\">\n"
           "        <address>" +
           address +
           "</address>\n"
           "        <paused>false</paused>\n"
           "        <autoAcceptFolders>false</autoAcceptFolders>\n"
           "    </device>\n";
}

// Version 36: Syncthing 1.19 refuses anything newer. A folder written by hand gets no defaults,
// so maxConflicts is set: at 0 a conflict keeps no copy and one side's change is lost.
void WriteConfig(const SyncthingDevice& self, const SyncthingDevice& other) {
    // Overwrites any config already in the home folder. Discovery, relays and NAT are off, so the
    // two devices meet over loopback alone, and the GUI runs without TLS because HttpRequest
    // speaks plain HTTP.
    std::ofstream out(self.home / "config.xml", std::ios::trunc);
    out << "<configuration version=\"36\">\n"
           "    <folder id=\""
        << SyncthingPair::kFolderId << "\" label=\"Cofrix\" path=\"" << self.folder.string()
        << "\" type=\"sendreceive\" rescanIntervalS=\"10\" fsWatcherEnabled=\"true\""
           " fsWatcherDelayS=\"1\" ignorePerms=\"false\" autoNormalize=\"true\">\n"
           "        <filesystemType>basic</filesystemType>\n"
           "        <device id=\""
        << self.id
        << "\" introducedBy=\"\"></device>\n"
           "        <device id=\""
        << other.id
        << "\" introducedBy=\"\"></device>\n"
           "        <minDiskFree unit=\"%\">1</minDiskFree>\n"
           "        <maxConflicts>10</maxConflicts>\n"
           "        <markerName>.stfolder</markerName>\n"
           "        <maxConcurrentWrites>2</maxConcurrentWrites>\n"
           "        <weakHashThresholdPct>25</weakHashThresholdPct>\n"
           "        <paused>false</paused>\n"
           "    </folder>\n"
        << DeviceElement(self, true) << DeviceElement(other, false)
        << "    <gui enabled=\"true\" tls=\"false\" debugging=\"false\">\n"
           "        <address>127.0.0.1:"
        << self.guiPort
        << "</address>\n"
           "        <apikey>"
        << self.apiKey
        << "</apikey>\n"
           "    </gui>\n"
           "    <options>\n"
           "        <listenAddress>tcp://127.0.0.1:"
        << self.listenPort
        << "</listenAddress>\n"
           "        <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
           "        <localAnnounceEnabled>false</localAnnounceEnabled>\n"
           "        <relaysEnabled>false</relaysEnabled>\n"
           "        <natEnabled>false</natEnabled>\n"
           "        <urAccepted>-1</urAccepted>\n"
           "        <crashReportingEnabled>false</crashReportingEnabled>\n"
           "        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
           "        <reconnectionIntervalS>1</reconnectionIntervalS>\n"
           "        <startBrowser>false</startBrowser>\n"
           "    </options>\n"
           "</configuration>\n";
    // A stream that failed to open or write stays failed, so this one check covers the whole file.
    if (!out.flush()) {
        throw std::runtime_error("cannot write the config of " + self.name);
    }
}

}  // namespace

// Sends one request without a body and reads the whole reply. Any failure, from a refused
// connection to a malformed answer, returns a default reply, which callers treat like any status
// other than 200.
HttpReply HttpRequest(int port, std::string_view method, std::string_view target,
                      std::string_view apiKey) {
    Socket socket;
    // The five seconds apply to each send or receive, not to the request as a whole.
    const timeval timeout{5, 0};
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const sockaddr_in address = Loopback(port);
    if (socket.fd() < 0 ||
        ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    std::string request = std::string(method) + " " + std::string(target) +
                          " HTTP/1.0\r\nHost: 127.0.0.1\r\nX-API-Key: " + std::string(apiKey) +
                          "\r\nContent-Length: 0\r\n\r\n";
    // send may take only part of the data, so the loop continues from what has gone out.
    // MSG_NOSIGNAL turns a closed connection into an error here instead of a SIGPIPE that would
    // end the test process.
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n =
            ::send(socket.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return {};
        }
        sent += static_cast<std::size_t>(n);
    }
    // HTTP/1.0: the reply ends where the server closes the connection.
    std::string reply;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::recv(socket.fd(), buffer.data(), buffer.size(), 0);
        // A receive timeout lands here too, and the part already read is dropped rather than
        // passed off as a full reply.
        if (n < 0) {
            return {};
        }
        if (n == 0) {
            break;
        }
        reply.append(buffer.data(), static_cast<std::size_t>(n));
    }
    const auto headerEnd = reply.find("\r\n\r\n");
    // In "HTTP/1.0 200 OK" the status code sits at positions 9 to 11, so a usable reply has at
    // least 12 characters.
    if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12 || headerEnd == std::string::npos) {
        return {};
    }
    return {std::atoi(reply.substr(9, 3).c_str()), reply.substr(headerEnd + 4)};
}

std::optional<nlohmann::json> SyncthingDevice::Get(std::string_view target) const {
    const HttpReply reply = HttpRequest(guiPort, "GET", target, apiKey);
    if (reply.status != 200) {
        return std::nullopt;
    }
    // With exceptions turned off, a parse error comes back as a discarded value.
    auto json = nlohmann::json::parse(reply.body, nullptr, false);
    if (json.is_discarded()) {
        return std::nullopt;
    }
    return json;
}

bool SyncthingDevice::Post(std::string_view target) const {
    return HttpRequest(guiPort, "POST", target, apiKey).status == 200;
}

std::string SyncthingDevice::LogTail() const {
    std::deque<std::string> lines;
    std::ifstream in(home / "syncthing.log");
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
        if (lines.size() > 25) {
            lines.pop_front();
        }
    }
    std::string tail = "--- " + name + "'s Syncthing log, last lines:\n";
    for (const auto& line : lines) {
        tail += line + "\n";
    }
    return tail;
}

// The order matters: each config needs both device IDs, so the IDs of both are made before either
// config is written, and both configs are written before either process starts.
SyncthingPair::SyncthingPair(const fs::path& syncthing, const fs::path& root,
                             SteadyClock::time_point deadline)
    : syncthing_(syncthing), root_(root), deadline_(deadline) {
    const std::vector<int> ports = FreePorts(4);
    a_.listenPort = ports[0];
    a_.guiPort = ports[1];
    b_.listenPort = ports[2];
    b_.guiPort = ports[3];
    a_.name = "a";
    b_.name = "b";
    for (SyncthingDevice* device : {&a_, &b_}) {
        device->home = root / device->name / "config";
        device->folder = root / device->name / "Sync";
        device->apiKey = RandomKey();
        fs::create_directories(device->home);
        // The marker folder named in the config; Syncthing refuses to sync a folder whose marker
        // is missing.
        fs::create_directories(device->folder / ".stfolder");
        fs::create_directories(root / device->name / "user");
        // The README's recipe: each device keeps its own backup, and a save's temporary file
        // stays where it was written.
        std::ofstream(device->folder / ".stignore") << "CXData3.bak\n.cxdsav*\n";
        const fs::path idFile = device->home / "device-id.txt";
        // The keys must exist before the ID can be printed, so generate runs first. The ID is read
        // back from the output file of the second command.
        for (const std::string& command : {std::string("generate"), std::string("--device-id")}) {
            ChildProcess step({syncthing_.string(), command, "--home=" + device->home.string()},
                              {"HOME=" + (root / device->name / "user").string(), "STNOUPGRADE=1",
                               "STNODEFAULTFOLDER=1"},
                              command == "generate" ? device->home / "generate.log" : idFile);
            // A command still running after 30 seconds gives an empty optional, which also differs
            // from 0, so a timeout fails like a bad exit code.
            if (step.Wait(30s) != 0) {
                throw std::runtime_error("syncthing " + command + " failed for " + device->name +
                                         ":\n" + ReadText(device->home / "generate.log"));
            }
        }
        device->id = ReadText(idFile);
        while (!device->id.empty() && std::isspace(static_cast<unsigned char>(device->id.back()))) {
            device->id.pop_back();
        }
        // A printed device ID is eight groups of seven characters joined by seven hyphens: 56 + 7
        // = 63.
        if (device->id.size() != 63) {
            throw std::runtime_error("no device ID for " + device->name + ": " + device->id);
        }
    }
    // Replaces the config that generate left in each home folder.
    WriteConfig(a_, b_);
    WriteConfig(b_, a_);
    Start(a_);
    Start(b_);

    for (SyncthingDevice* device : {&a_, &b_}) {
        // The same deadline_ serves this wait for both devices and the one for the connection
        // below, so time spent on one is gone for the next.
        if (!WaitUntil(deadline_,
                       [device] { return device->Get("/rest/system/ping").has_value(); })) {
            throw std::runtime_error("Syncthing " + device->name +
                                     " did not answer on its REST API\n" + LogTails());
        }
        const auto folder =
            device->Get(std::string("/rest/config/folders/") + SyncthingPair::kFolderId);
        // Reads the settings back from the running process. The fallbacks 0, 0 and false all fail
        // the test, so a setting missing from the answer counts as wrong.
        if (!folder || folder->value("maxConflicts", 0) != 10 ||
            folder->value("fsWatcherDelayS", 0) != 1 || !folder->value("fsWatcherEnabled", false)) {
            throw std::runtime_error("Syncthing " + device->name +
                                     " did not take the folder as configured: " +
                                     (folder ? folder->dump() : std::string("none")));
        }
    }
    if (!WaitUntil(deadline_, [this] { return Connected(); })) {
        throw std::runtime_error("the two Syncthing instances did not connect\n" + LogTails());
    }
}

SyncthingPair::~SyncthingPair() = default;

// The new process starts before an old one held in `device` is destroyed, and both would use the
// same home and ports, so a running one must be stopped first. The log is truncated at each start.
void SyncthingPair::Start(SyncthingDevice& device) {
    device.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{syncthing_.string(), "serve", "--home=" + device.home.string(),
                                 "--no-browser", "--no-restart"},
        std::vector<std::string>{"HOME=" + (root_ / device.name / "user").string(),
                                 "STNOUPGRADE=1"},
        device.home / "syncthing.log");
}

namespace {

// Three answers: true or false as `self` reports the link to `other`, or nothing when `self` did
// not answer.
std::optional<bool> LinkUp(const SyncthingDevice& self, const SyncthingDevice& other) {
    const auto connections = self.Get("/rest/system/connections");
    if (!connections) {
        return std::nullopt;
    }
    const auto& entry = (*connections)["connections"][other.id];
    return entry.is_object() && entry.value("connected", false);
}

}  // namespace

bool SyncthingPair::Connected() {
    // An empty optional equals neither true nor false. If one side does not answer, both Connected
    // and Disconnected return false, so a silent process is not mistaken for a cut link.
    return LinkUp(a_, b_) == true && LinkUp(b_, a_) == true;
}

bool SyncthingPair::Disconnected() {
    return LinkUp(a_, b_) == false && LinkUp(b_, a_) == false;
}

// Pausing on one side is enough to cut the link. The result says only that the request was
// accepted; wait for Disconnected before relying on it.
bool SyncthingPair::Pause() {
    return a_.Post("/rest/system/pause?device=" + b_.id);
}

bool SyncthingPair::Resume() {
    return a_.Post("/rest/system/resume?device=" + b_.id);
}

bool SyncthingPair::ScanBoth() {
    const std::string scan = std::string("/rest/db/scan?folder=") + kFolderId;
    // If the first request fails, the second is not sent.
    return a_.Post(scan) && b_.Post(scan);
}

// True when each side is idle, needs nothing itself and sees the other as complete. Both
// directions are asked because one side may not yet know of the other's newest change. A file just
// written counts only once a scan or the watcher has picked it up.
bool SyncthingPair::Settled() {
    for (auto [self, other] : {std::pair{&a_, &b_}, std::pair{&b_, &a_}}) {
        const auto status = self->Get(std::string("/rest/db/status?folder=") + kFolderId);
        const auto completion = self->Get(std::string("/rest/db/completion?folder=") + kFolderId +
                                          "&device=" + other->id);
        // The fallbacks are chosen to fail: an absent count reads as -1 and an absent completion
        // as 0, so an incomplete answer never passes for a settled folder.
        if (!status || !completion || status->value("state", "") != "idle" ||
            status->value("needTotalItems", -1) != 0 ||
            completion->value("completion", 0.0) < 100.0 ||
            completion->value("needItems", -1) != 0 || completion->value("needDeletes", -1) != 0) {
            return false;
        }
    }
    return true;
}

std::string SyncthingPair::LogTails() const {
    return a_.LogTail() + b_.LogTail();
}

}  // namespace cofrix::test
