#pragma once

#include <QObject>

class QSocketNotifier;

namespace cofrix::platform {

// Turns SIGTERM, SIGINT and SIGHUP (logout, shutdown, a task manager, Ctrl-C) into a Qt
// signal on the event loop, so the program can run its normal close sequence with its save.
// The handler itself only writes the signal's number into a pipe; nothing else is safe there.
// One object per process; the handlers return to the default when it goes away.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up: the signals then end the program
    // as before.
    [[nodiscard]] bool isActive() const { return m_notifier != nullptr; }

signals:
    // Emitted from the event loop, once per signal received.
    void received(int signal);

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace cofrix::platform
