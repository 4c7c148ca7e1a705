#include "platform/VaultFindFilter.h"

#include <array>

#include "platform/FindFolding.h"
#include "platform/VaultItemModel.h"
#include "platform/WipeText.h"
#include "vault/VaultFormat.h"

namespace cofrix::platform {

VaultFindFilter::VaultFindFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    // A category is shown when an item under it is.
    setRecursiveFilteringEnabled(true);
    setDynamicSortFilter(true);
}

VaultFindFilter::~VaultFindFilter() {
    WipeTexts();
    WipeText(m_typed);
    WipeText(m_folded);
}

void VaultFindFilter::SetVaultModel(VaultItemModel* model) {
    for (const auto& connection : m_connections) {
        disconnect(connection);
    }
    m_connections.clear();
    WipeTexts();
    m_model = model;
    if (model != nullptr) {
        // Texts kept for nodes that change or go would be searched in their stead. Connected
        // before the filter itself listens, so that it filters again with fresh texts.
        const auto forget = [this] { WipeTexts(); };
        m_connections = {
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget),
            connect(model, &QAbstractItemModel::dataChanged, this, forget),
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget),
        };
    }
    setSourceModel(model);
}

void VaultFindFilter::WipeTexts() {
    for (auto& [item, text] : m_texts) {
        WipeText(text);
    }
    m_texts.clear();
}

void VaultFindFilter::Forget() {
    WipeTexts();
    SetFindText({});
}

const QString& VaultFindFilter::Searchable(const Vault::Entry& item) const {
    const auto [entry, added] = m_texts.try_emplace(&item);
    if (!added || !item.record) {
        return entry->second;
    }
    // The parts are joined in one buffer of the right size, so no larger copy is left. A line
    // break parts them: a match never runs from one into the next, since the one-line find
    // box cannot hold a break.
    std::array<QString, 2 + kNumInfoFields> parts;
    std::size_t count = 0;
    parts[count++] = FoldForFind(QString::fromStdU16String(item.description));
    const auto add = [&](std::span<const std::uint8_t> block) {
        QString clear = m_decrypt ? m_decrypt(block) : QString();
        if (!clear.isEmpty()) {
            parts[count++] = FoldForFind(clear);
        }
        WipeText(clear);
    };
    const ItemRecordView record = item.record->View();
    for (int field = 0; field < kNumInfoFields; ++field) {
        if (!IsMaskedField(record.type, field)) {
            add(record.info[static_cast<std::size_t>(field)]);
        }
    }
    if (record.noteLength > 0) {
        add(record.note);
    }
    qsizetype length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        length += parts[i].size() + 1;
    }
    QString& joined = entry->second;
    joined.reserve(length);
    for (std::size_t i = 0; i < count; ++i) {
        joined.append(parts[i]);
        joined.append(u'\n');
        WipeText(parts[i]);
    }
    return joined;
}

void VaultFindFilter::Prepare() {
    if (m_model == nullptr) {
        return;
    }
    for (const auto& category : m_model->Tree().Nodes()) {
        for (const auto& item : category->items) {
            Searchable(*item);
        }
    }
}

void VaultFindFilter::SetFindText(const QString& text) {
    QString folded = FoldForFind(text);
    if (folded == m_folded && text == m_typed) {
        WipeText(folded);
        return;
    }
    WipeText(m_typed);
    WipeText(m_folded);
    m_typed = text;
    m_folded = std::move(folded);
    invalidateRowsFilter();
}

bool VaultFindFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    if (!IsFiltering()) {
        return true;
    }
    // Only items match; a category shows through the items it holds.
    const Vault::Entry* item = m_model->EntryOf(m_model->index(row, 0, parent));
    return item != nullptr && Searchable(*item).contains(m_folded, Qt::CaseSensitive);
}

QModelIndex VaultFindFilter::FirstShownItem() const {
    for (int c = 0; c < rowCount(); ++c) {
        const QModelIndex category = index(c, 0);
        if (rowCount(category) > 0) {
            return index(0, 0, category);
        }
    }
    return {};
}

int VaultFindFilter::ShownItemCount() const {
    int shown = 0;
    for (int c = 0; c < rowCount(); ++c) {
        shown += rowCount(index(c, 0));
    }
    return shown;
}

}  // namespace cofrix::platform
