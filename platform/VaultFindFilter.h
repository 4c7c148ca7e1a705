#pragma once

#include <QSortFilterProxyModel>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "vault/Vault.h"

namespace cofrix::platform {

class VaultItemModel;

// Find over the vault model: shows only the items whose description, note or unmasked fields
// hold the text typed, and the categories holding them, compared without regard to case or
// accents. The nodes keep the model's order, which is the order a save writes. Each item's
// text is decrypted and folded once, at the first search that needs it, and kept until the
// items change or Forget wipes it, so a keystroke only compares.
class VaultFindFilter final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    // One encrypted block in the clear, with the key of the vault shown.
    using Decrypt = std::function<QString(std::span<const std::uint8_t> block)>;

    explicit VaultFindFilter(QObject* parent = nullptr);
    ~VaultFindFilter() override;
    VaultFindFilter(const VaultFindFilter&) = delete;
    VaultFindFilter& operator=(const VaultFindFilter&) = delete;

    void SetVaultModel(VaultItemModel* model);
    [[nodiscard]] VaultItemModel* VaultModel() const { return m_model; }
    void SetDecrypt(Decrypt decrypt) { m_decrypt = std::move(decrypt); }

    // Reads every item's text now, so that the first search is as quick as the others.
    void Prepare();
    // Shows only the items holding `text`; an empty text shows every node.
    void SetFindText(const QString& text);
    // The text applied last, as typed.
    [[nodiscard]] const QString& FindText() const { return m_typed; }
    [[nodiscard]] bool IsFiltering() const { return !m_folded.isEmpty(); }
    // Shows every node and wipes the text kept for searching.
    void Forget();
    // Wipes the text kept for searching, keeping the search: it is read again when needed.
    void ForgetTexts() { WipeTexts(); }

    // The first item shown, in display order, and the number shown.
    [[nodiscard]] QModelIndex FirstShownItem() const;
    [[nodiscard]] int ShownItemCount() const;

protected:
    [[nodiscard]] bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    const QString& Searchable(const Vault::Entry& item) const;
    void WipeTexts();

    VaultItemModel* m_model = nullptr;
    Decrypt m_decrypt;
    QString m_typed;
    QString m_folded;
    mutable std::unordered_map<const Vault::Entry*, QString> m_texts;
    std::vector<QMetaObject::Connection> m_connections;
};

}  // namespace cofrix::platform
