/*
 * Asks for the old and new master password in a form, then moves the vault items and the store
 * over to the key the form made. Everything the user can refuse comes before the first change, so
 * a cancelled run leaves both as they were.
 */
#include "desktop/ui/PasswordChange.h"

#include "desktop/app/AppRes.h"
#include "desktop/ui/ChgPwdForm.h"
#include "platform/MessageBoxes.h"
#include "platform/WaitCursor.h"
#include "vault/PasswordCheck.h"
#include "vault/Rekey.h"

namespace cofrix::desktop {

bool PasswordChange::Run(DataStore& store, const Vault& vault) {
    if (!store.IsKeyed()) {
        return false;
    }
    ChgPwdForm form(false, m_boxes, m_owner);
    form.AcceptsCurrent = [&store](std::u16string_view current) {
        const PasswordHash& hash = store.GetPasswordHash();
        return PasswordCheck(Bytes(hash.begin(), hash.end())).CheckPassword(current);
    };
    const std::optional<KdfParams> protect =
        store.IsProtected() ? std::optional<KdfParams>(m_kdf) : std::nullopt;
    form.MakeKey = [protect](std::u16string_view pwd, std::error_code& error) {
        return VaultKey::Create(pwd, protect, error);
    };
    if (form.exec() != QDialog::Accepted || !form.NewKey) {
        return false;
    }
    SecureWipe(form.CurPwd);
    SecureWipe(form.NewPwd);

    const platform::WaitCursor wait;
    // The old key is read from the store here, so SetKey, which replaces it and moves NewKey away,
    // has to come after.
    RekeyVault(vault, store.Key()->Blocks(), form.NewKey->Blocks());
    store.Close();
    store.SetKey(std::move(form.NewKey));
    return true;
}

}  // namespace cofrix::desktop
