/*
 * Settles at startup whether this process becomes the running copy or hands its arguments to the
 * one that is. start() alternates between the lock and the socket: a copy that gets the lock
 * listens, and a copy that is refused connects as a client and waits for the one-byte answer. On
 * the running side acceptConnections passes each socket to readMessage, which is called again as
 * bytes arrive until a whole frame is there. The lock has to be held before listen(), because
 * listen() deletes the socket file it finds.
 */
#include "platform/SingleInstance.h"

#include "platform/Folders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>
#include <QtEndian>

namespace cofrix::platform {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "cofrix.platform.instance", QtWarningMsg)

// A message is a 32-bit big-endian length, then every argument in UTF-8 ended by a NUL
// byte; the running copy answers with one byte.
constexpr qsizetype kLengthSize = 4;
// Bounds the payload without its length field. readMessage drops a connection that announces more,
// so a wrong length cannot leave it waiting for gigabytes.
constexpr quint32 kMaxMessage = 64 * 1024;
constexpr char kReceived = '\x06';
// Unix socket paths are short (108 bytes); keep the name part modest.
constexpr qsizetype kMaxNameLength = 64;

// Two names that differ only in replaced characters, or only after the 64th unit, give the same
// files and so count as one instance. "Local\App 1" becomes "Local_App_1", ".x" becomes
// "instance.x" and an empty name "instance".
QString SafeFileName(const QString& name) {
    QString safe;
    for (const QChar c : name.left(kMaxNameLength)) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        safe += plain ? c : u'_';
    }
    if (safe.isEmpty() || safe.startsWith(u'.')) {
        safe.prepend(QStringLiteral("instance"));
    }
    return safe;
}

// Only a folder created here is narrowed to its owner; one that exists keeps its permissions. If
// it cannot be created the path is returned all the same, and the failure shows when the lock is
// tried.
QString RuntimeFolder() {
    const QString folder = Folders::runtimeFolder();
    if (!QDir(folder).exists() && QDir().mkpath(folder)) {
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder;
}

// {"a", "bc"} gives a 5-byte payload, a NUL b c NUL, behind the length 00 00 00 05: 9 bytes in
// all. An empty argument is a lone NUL, so it survives, while an empty list is just the length 0.
QByteArray EncodeMessage(const QStringList& arguments) {
    QByteArray payload;
    for (const QString& argument : arguments) {
        payload += argument.toUtf8();
        payload += '\0';
    }
    QByteArray frame(kLengthSize, '\0');
    qToBigEndian(quint32(payload.size()), frame.data());
    return frame + payload;
}

// Each NUL closes one argument, so bytes after the last NUL are dropped and an empty payload gives
// an empty list.
QStringList DecodeMessage(const QByteArray& payload) {
    QStringList arguments;
    qsizetype start = 0;
    for (qsizetype end = payload.indexOf('\0'); end >= 0; end = payload.indexOf('\0', start)) {
        arguments.append(QString::fromUtf8(payload.mid(start, end - start)));
        start = end + 1;
    }
    return arguments;
}

}  // namespace

// lockFilePath() reads m_basePath, so m_basePath must stay declared before m_lock in the class.
SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent),
      m_basePath(RuntimeFolder() + u'/' + SafeFileName(name)),
      m_lock(lockFilePath()) {
    // Only a lock whose process is gone is stale, however long the running copy has run.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance() {
    release();
}

QString SingleInstance::lockFilePath() const {
    return m_basePath + QStringLiteral(".lock");
}

QString SingleInstance::serverPath() const {
    return m_basePath + QStringLiteral(".socket");
}

SingleInstance::Outcome SingleInstance::start(const QStringList& message,
                                              const InstancePolicy& policy) {
    // Zero or negative tries still mean one. The lock is tried again in each round, since the
    // running copy may have ended meanwhile.
    for (int attempt = 0; attempt < std::max(1, policy.tries); ++attempt) {
        if (attempt > 0) {
            QThread::msleep(static_cast<unsigned long>(policy.retryInterval.count()));
        }
        if (tryLock(policy.lockWait)) {
            // Without the socket this copy still runs; later starts only cannot reach it.
            (void)listen();
            return Outcome::Running;
        }
        // Any other error means the lock file itself is the trouble: waiting would not help, and
        // no running copy is known to send to.
        if (m_lock.error() != QLockFile::LockFailedError) {
            return Outcome::Failed;
        }
        if (sendToRunning(message, policy.replyTimeout)) {
            return Outcome::HandedOver;
        }
        qCInfo(lcInstance, "the running copy did not answer");
    }
    return Outcome::NotReached;
}

bool SingleInstance::tryLock(std::chrono::milliseconds wait) {
    // QLockFile must not be locked twice by its holder, so a lock already held is answered first.
    return m_lock.isLocked() || m_lock.tryLock(int(wait.count()));
}

bool SingleInstance::listen() {
    // A second call must stop here, or the removal below would delete the socket file this copy is
    // listening on.
    if (m_server.isListening()) {
        return true;
    }
    // We hold the lock, so a socket file left behind can only be from a copy that died.
    QLocalServer::removeServer(serverPath());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(serverPath())) {
        qWarning("Cannot listen for other copies: %s", qPrintable(m_server.errorString()));
        return false;
    }
    return true;
}

bool SingleInstance::sendToRunning(const QStringList& message, std::chrono::milliseconds timeout) {
    // One deadline covers connecting, writing and the answer: with 2000 ms, a connection that
    // takes 300 leaves 1700 for the rest.
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        return false;
    }
    socket.write(EncodeMessage(message));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            return false;
        }
    }
    // The answer may already have come in while the write was waited for; waiting for more then
    // would run into the timeout.
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) {
            return false;
        }
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kReceived;
}

void SingleInstance::release() {
    // Closing removes the socket file, so it comes before the unlock: a new copy that took the
    // lock in between could otherwise lose its fresh socket.
    m_server.close();
    if (m_lock.isLocked()) {
        m_lock.unlock();
    }
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before readyRead was connected may give no further signal, so they are
        // read at once.
        readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket* socket) {
    if (socket->bytesAvailable() < kLengthSize) {
        return;
    }
    // Peeking leaves the length in the socket, so a call that finds the frame incomplete can
    // return and the next one starts over from the same bytes.
    const quint32 length = qFromBigEndian<quint32>(socket->peek(kLengthSize).constData());
    if (length > kMaxMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kLengthSize + qsizetype(length)) {
        return;
    }
    socket->skip(kLengthSize);
    const QStringList arguments = DecodeMessage(socket->read(length));
    // Confirm before acting, so the other copy is not kept waiting by what the signal does.
    socket->putChar(kReceived);
    socket->flush();
    socket->disconnectFromServer();
    emit activationRequested(arguments);
}

}  // namespace cofrix::platform
