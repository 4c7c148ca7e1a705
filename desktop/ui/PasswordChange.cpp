#include "desktop/ui/PasswordChange.h"

#include "desktop/app/AppRes.h"
#include "desktop/ui/ChgPwdForm.h"
#include "desktop/ui/VaultTree.h"
#include "platform/MessageBoxes.h"
#include "platform/WaitCursor.h"
#include "vault/PasswordCheck.h"

namespace cofrix::desktop {

namespace {

// The second store only holds a key; it never reads or writes a file.
class NoFileErrors final : public StoreErrorSink {
public:
    void ReportFileProblem(const FileProblem&) override {}
    void ReportFileCorrupt() override {}
    void ReportLoadFailure(const std::string&) override {}
};

}  // namespace

std::optional<Bytes> ReKeyedItems::ReEncrypt(const Bytes* block, std::size_t width) const {
    if (block == nullptr) {
        return std::nullopt;
    }
    std::u16string clear = m_from.DecryptString(*block);
    const WipeOnExit wipe(clear);
    return m_to.EncryptString(clear, width);
}

void ReKeyedItems::ProcessItems(const VaultNode& category) {
    for (int i = 0; i < category.childCount(); ++i) {
        const VaultNode* node = VaultTree::Node(category.child(i));
        DataItem* item = node != nullptr ? node->Record().get() : nullptr;
        if (item == nullptr) {
            continue;
        }
        Staged staged{item, ReEncrypt(item->Desc(), DataItem::DescLen), {}, std::nullopt, 0};
        for (int field = 1; field <= DataStore::NumFields; ++field) {
            staged.info[static_cast<std::size_t>(field - 1)] =
                ReEncrypt(item->Info(field), DataItem::InfoLen);
        }
        if (item->GetNoteLength() > 0 && item->GetInfoNote() != nullptr) {
            std::u16string note = m_from.DecryptString(*item->GetInfoNote());
            const WipeOnExit wipe(note);
            staged.note = m_to.EncryptString(note, DataItem::NoteLen);
            staged.noteLength = static_cast<std::int16_t>(note.size());
        }
        m_staged.push_back(std::move(staged));
    }
}

void ReKeyedItems::Apply() noexcept {
    for (Staged& staged : m_staged) {
        if (staged.desc) {
            staged.item->SetDesc(std::move(staged.desc));
        }
        for (int field = 1; field <= DataStore::NumFields; ++field) {
            auto& block = staged.info[static_cast<std::size_t>(field - 1)];
            if (block) {
                staged.item->SetInfo(field, std::move(block));
            }
        }
        // An item without a note gets an empty one of length 0.
        staged.item->SetInfoNote(std::move(staged.note), staged.noteLength);
    }
    m_staged.clear();
}

bool PasswordChange::Run(DataStore& store, const VaultTree& tree) {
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
    NoFileErrors noFile;
    DataStore keyed(store.DataFile(), noFile);
    keyed.SetKey(std::make_unique<VaultKey>(form.NewKey->Blocks().Hash()));
    ReKeyedItems items(store, keyed);
    for (int c = 0; c < tree.CategoryCount(); ++c) {
        items.ProcessItems(*tree.Category(c));
    }
    items.Apply();
    keyed.Close();
    store.Close();
    store.SetKey(std::move(form.NewKey));
    return true;
}

}  // namespace cofrix::desktop
