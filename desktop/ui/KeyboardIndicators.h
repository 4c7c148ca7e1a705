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
    virtual std::optional<bool> CapsLock() const = 0;
    virtual std::optional<bool> NumLock() const = 0;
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
    bool IsLit() const { return lit_; }

private:
    Light light_;
    const KeyboardStateProbe& probe_;
    bool lit_ = false;
};

}  // namespace cofrix::desktop
