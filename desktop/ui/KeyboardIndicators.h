#pragma once

#include <QLabel>

#include <memory>
#include <optional>

namespace cofrix::desktop {

// Reads the state of the keyboard's lock lights.
class KeyboardStateProbe {
public:
    virtual ~KeyboardStateProbe() = default;
    // Absent when the platform does not tell.
    [[nodiscard]] virtual std::optional<bool> CapsLock() const = 0;
    [[nodiscard]] virtual std::optional<bool> NumLock() const = 0;
};

// The probe for the running display: the X server's indicator lights; nothing elsewhere.
std::unique_ptr<KeyboardStateProbe> MakeKeyboardStateProbe();

// A status-bar panel that shows its text in full while a lock key is on and greyed out while
// it is off or unknown.
class KeyboardIndicator : public QLabel {
    Q_OBJECT

public:
    enum class Light { CapsLock, NumLock };

    KeyboardIndicator(Light light, const KeyboardStateProbe& probe, QWidget* parent = nullptr);

    void Refresh();
    [[nodiscard]] bool IsLit() const { return m_lit; }

private:
    Light m_light;
    const KeyboardStateProbe& m_probe;
    bool m_lit = false;
};

}  // namespace cofrix::desktop
