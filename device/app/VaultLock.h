#pragma once

namespace cofrix::device {

class MainView;

// "Lock Cofrix": hides the main screen, writes the vault, and asks for the password up to
// three times. Once written, a protected vault keeps no keys while locked (its items stay
// encrypted in memory) and the unlock derives them again; an old-format vault keeps its key.
class VaultLock {
public:
    static constexpr int kAttempts = 3;

    explicit VaultLock(MainView& view) : m_view(view) {}

    // True when the screen is unlocked again; false when the program closes instead.
    [[nodiscard]] bool Run();
    [[nodiscard]] bool IsLocked() const { return m_locked; }

private:
    MainView& m_view;
    bool m_locked = false;
};

}  // namespace cofrix::device
