#include "desktop/ui/PasswordChange.h"

#include "desktop/app/AppRes.h"
#include "desktop/ui/ChgPwdForm.h"
#include "platform/MessageBoxes.h"
#include "platform/WaitCursor.h"
#include "vault/PasswordCheck.h"

namespace cofrix::desktop {

void ReKeyedItems::ProcessItems(const Vault::Category& category) {
    for (const auto& item : category.items) {
        if (item->record) {
            m_staged.emplace_back(*item->record, m_from, m_to);
        }
    }
}

void ReKeyedItems::Apply() noexcept {
    for (StagedRekey& staged : m_staged) {
        staged.Apply();
    }
    m_staged.clear();
}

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
    ReKeyedItems items(store.Key()->Blocks(), form.NewKey->Blocks());
    for (const auto& category : vault.Nodes()) {
        items.ProcessItems(*category);
    }
    items.Apply();
    store.Close();
    store.SetKey(std::move(form.NewKey));
    return true;
}

}  // namespace cofrix::desktop
