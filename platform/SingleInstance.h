#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <chrono>

class QLocalSocket;

namespace cofrix::platform {

// How hard a starting copy tries to become the running copy or reach the one that runs.
struct InstancePolicy {
    // How long one try waits for the lock (the desktop waits 50 ms).
    std::chrono::milliseconds lockWait{0};
    // Tries, and the pause after each failed one: a running copy that is still starting may
    // hold the lock before it listens (the handheld tries 25 times, 100 ms apart).
    int tries = 1;
    std::chrono::milliseconds retryInterval{100};
    // How long the running copy has to confirm a message.
    std::chrono::milliseconds replyTimeout{2000};
};

// Lets one copy of a program run per user. The running copy holds a lock file in the runtime
// folder and listens on a local socket beside it, both named after the instance name; a copy
// started later sends its message (its arguments, or an activation request) to that socket
// and ends. The running copy reports each message with activationRequested.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Running,     // this copy holds the lock and listens: it is the running copy
        HandedOver,  // the running copy confirmed the message: end this copy
        NotReached,  // another copy holds the lock but did not answer within the tries
        Failed,      // the lock file cannot be created at all
    };

    // name: any text, e.g. a mutex name; it is reduced to a safe file name.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock or hands message over, following policy.
    Outcome start(const QStringList& message, const InstancePolicy& policy);

    // The steps of start(), for callers that need them apart.
    [[nodiscard]] bool tryLock(std::chrono::milliseconds wait);
    [[nodiscard]] bool listen();
    [[nodiscard]] bool sendToRunning(const QStringList& message, std::chrono::milliseconds timeout);

    [[nodiscard]] bool isRunning() const { return m_lock.isLocked(); }
    // Stops listening and removes the lock; also done on destruction.
    void release();

    [[nodiscard]] QString lockFilePath() const;
    [[nodiscard]] QString serverPath() const;

signals:
    void activationRequested(const QStringList& arguments);

private:
    void acceptConnections();
    void readMessage(QLocalSocket* socket);

    QString m_basePath;
    QLockFile m_lock;
    QLocalServer m_server;
};

}  // namespace cofrix::platform
