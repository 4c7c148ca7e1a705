#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace cofrix::platform {

class Clock;
class Timer;

// Puts a value on the system clipboard the way password managers do: marked so clipboard
// managers keep it out of their history, and taken off again after a delay, at the lock and
// at exit, each time only while the clipboard still holds it (what the user copied since is
// left alone).
class SecretClipboard : public QObject {
    Q_OBJECT

public:
    // The mark clipboard managers look for, and its value.
    static constexpr const char* kHintFormat = "x-kde-passwordManagerHint";
    static constexpr const char* kHintSecret = "secret";
    static constexpr std::int32_t kDefaultDelay = 30000;
    // The longest delay the options offer, in seconds.
    static constexpr int kMostDelaySeconds = 3600;

    explicit SecretClipboard(Clock& clock, QObject* parent = nullptr);
    ~SecretClipboard() override;

    // Milliseconds from a copy to its removal; 0 leaves it there until the lock or the exit.
    // Takes effect at the next copy.
    void SetClearDelay(std::int32_t milliseconds);
    [[nodiscard]] std::int32_t ClearDelay() const { return m_delay; }

    void Put(const QString& text);
    // Takes the value off the clipboard if it is still there.
    void Clear();
    // Takes away text of ours selected with the mouse (the primary selection where the
    // platform has one): it may be a line of a note.
    static void ClearSelection();
    // The clipboard still holds the last value put there.
    [[nodiscard]] bool Holds() const;

private:
    std::unique_ptr<Timer> m_timer;
    std::int32_t m_delay = kDefaultDelay;
    QString m_put;
};

}  // namespace cofrix::platform
