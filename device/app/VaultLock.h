#pragma once

namespace cofrix::device {

class MainView;

// "Lock Cofrix": hides the main screen, writes the vault, and asks for the password up to
// three times. The vault stays decrypted in memory; only the screen is locked.
class VaultLock {
public:
    static constexpr int kAttempts = 3;

    explicit VaultLock(MainView& view) : view_(view) {}

    // True when the screen is unlocked again; false when the program closes instead.
    bool Run();
    bool IsLocked() const { return bLocked_; }

private:
    MainView& view_;
    bool bLocked_ = false;
};

}  // namespace cofrix::device
