#pragma once

#include <memory>
#include <string_view>
#include <system_error>

#include "device/shell/DeviceDialog.h"
#include "vault/VaultKey.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace cofrix::device {

class WorkingNote;

// Offers to protect a vault kept in an old format, which anyone with a copy can read.
// "Protect it" makes the protected keys of the password off the interface thread, saying so,
// and closes with them; "Not now", like ok, closes without.
class ProtectOfferDlg : public DeviceDialog {
    Q_OBJECT

public:
    // password: the vault's, as typed at the unlock; it must outlive the dialog's run, and the
    // caller wipes it. kdf: the derivation of the new keys.
    ProtectOfferDlg(std::u16string_view password, KdfParams kdf);
    ~ProtectOfferDlg() override;

    // "Do not ask again for this file" was ticked.
    [[nodiscard]] bool DoNotAskAgain() const;
    // "Protect it" was chosen: the keys, or null with KeyError() saying why.
    [[nodiscard]] bool ProtectChosen() const { return m_protectChosen; }
    [[nodiscard]] std::unique_ptr<VaultKey> TakeKey() { return std::move(m_key); }
    [[nodiscard]] std::error_code KeyError() const { return m_keyError; }
    [[nodiscard]] bool IsWorking() const;

    [[nodiscard]] QPushButton* ProtectButton() const { return m_protect; }
    [[nodiscard]] QPushButton* NotNowButton() const { return m_notNow; }
    [[nodiscard]] QCheckBox* DoNotAskBox() const { return m_doNotAsk; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void Protect();

    std::u16string_view m_password;
    KdfParams m_kdf;
    bool m_protectChosen = false;
    std::unique_ptr<VaultKey> m_key;
    std::error_code m_keyError;
    QPushButton* m_protect;
    QPushButton* m_notNow;
    QCheckBox* m_doNotAsk;
    std::unique_ptr<WorkingNote> m_working;
};

}  // namespace cofrix::device
