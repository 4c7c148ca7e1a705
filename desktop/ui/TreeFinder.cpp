#include "desktop/ui/TreeFinder.h"

#include <QStringMatcher>

#include <array>

#include "desktop/ui/DecryptedText.h"
#include "desktop/ui/VaultTree.h"

namespace cofrix::desktop {

namespace {

// Leaves no copy of a decrypted text behind; a buffer still shared is its other holder's to wipe.
void Wipe(QString& text) {
    if (text.isDetached()) {
        SecureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    text.clear();
}

bool IsMark(QChar c) {
    switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return false;
    }
}

// The folded form of one character: decomposed, its marks dropped, case folded.
QString FoldSlowly(QChar c) {
    const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
    QString bare;
    for (const QChar part : decomposed) {
        if (!IsMark(part)) {
            bare.append(part);
        }
    }
    return bare.toCaseFolded();
}

// What each UTF-16 unit folds to, worked out the first time the unit is met: normalising whole
// texts is far too slow for a vault of thousands of items.
constexpr char16_t kUnknown = 0;
constexpr char16_t kDropped = 1;  // a mark
constexpr char16_t kSeveral = 2;  // folds to more than one unit
char16_t FoldedUnit(char16_t unit) {
    static std::array<char16_t, 0x10000> table{};
    char16_t& folded = table[unit];
    if (folded == kUnknown) {
        if (QChar::isSurrogate(unit)) {
            folded = unit;
        } else {
            const QString once = FoldSlowly(QChar(unit));
            folded = once.isEmpty() ? kDropped : once.size() == 1 ? once[0].unicode() : kSeveral;
        }
    }
    return folded;
}

}  // namespace

TreeFinder::TreeFinder(VaultTree& tree) : m_tree(tree) {}

TreeFinder::~TreeFinder() {
    Forget();
}

QString TreeFinder::Fold(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        const char16_t one = unit < 0x80
                                 ? (unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit)
                                 : FoldedUnit(unit);
        if (unit >= 0x80 && one == kDropped) {
            continue;
        }
        if (unit < 0x80 || one != kSeveral) {
            out[length++] = QChar(one);
            continue;
        }
        // Rare (a ligature, a Hangul syllable): the text may grow, so it is built anew.
        QString grown;
        grown.reserve(text.size() * 4);
        grown.append(out, length);
        Wipe(folded);
        grown.append(FoldSlowly(QChar(unit)));
        QString tail = Fold(text.mid(i + 1));
        grown.append(tail);
        Wipe(tail);
        return grown;
    }
    folded.truncate(length);
    return folded;
}

const QString& TreeFinder::Searchable(const VaultNode& item, const DataStore& store) {
    const DataItem& record = *item.Record();
    const auto [entry, added] = m_texts.try_emplace(&record);
    if (!added) {
        return entry->second;
    }
    // The description is in clear in the node already; the other texts are decrypted one at
    // a time. The parts are joined in one buffer of the right size, so no larger copy is left.
    std::array<QString, 2 + kNumInfoFields> parts;
    std::size_t count = 0;
    parts[count++] = Fold(item.text(0));
    const auto add = [&](const Bytes* block) {
        QString clear = DecryptedText(store, block);
        if (!clear.isEmpty()) {
            parts[count++] = Fold(clear);
        }
        Wipe(clear);
    };
    for (int field = 1; field <= kNumInfoFields; ++field) {
        if (!IsMaskedField(record.wType, field - 1)) {
            add(record.Info(field));
        }
    }
    if (record.GetNoteLength() > 0) {
        add(record.GetInfoNote());
    }
    // A line break between the parts: a match never runs from one into the next, since the
    // one-line find box cannot hold a break.
    qsizetype length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        length += parts[i].size() + 1;
    }
    QString& joined = entry->second;
    joined.reserve(length);
    for (std::size_t i = 0; i < count; ++i) {
        joined.append(parts[i]);
        joined.append(u'\n');
        Wipe(parts[i]);
    }
    return joined;
}

void TreeFinder::Prepare(const DataStore& store) {
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        const VaultNode* category = m_tree.Category(c);
        for (int i = 0; i < category->childCount(); ++i) {
            if (const VaultNode* item = VaultTree::Node(category->child(i));
                item != nullptr && item->IsItem()) {
                Searchable(*item, store);
            }
        }
    }
}

int TreeFinder::Filter(const QString& text, const DataStore& store, Expand expand) {
    const QString folded = Fold(text);
    if (folded.isEmpty()) {
        ShowAll();
        return 0;
    }
    const QStringMatcher matcher(folded, Qt::CaseSensitive);
    const bool wasFiltering = m_filtering;
    m_filtering = true;
    int shown = 0;
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        VaultNode* category = m_tree.Category(c);
        const bool expandIt = expand == Expand::AllShown || !wasFiltering || category->isHidden();
        int found = 0;
        for (int i = 0; i < category->childCount(); ++i) {
            VaultNode* item = VaultTree::Node(category->child(i));
            const bool match =
                item != nullptr && item->IsItem() && matcher.indexIn(Searchable(*item, store)) >= 0;
            if (item != nullptr && item->isHidden() == match) {
                item->setHidden(!match);
            }
            found += match ? 1 : 0;
        }
        if (category->isHidden() != (found == 0)) {
            category->setHidden(found == 0);
        }
        if (found > 0 && expandIt && !category->isExpanded()) {
            category->setExpanded(true);
        }
        shown += found;
    }
    return shown;
}

void TreeFinder::ShowAll() {
    m_filtering = false;
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        VaultNode* category = m_tree.Category(c);
        if (category->isHidden()) {
            category->setHidden(false);
        }
        for (int i = 0; i < category->childCount(); ++i) {
            if (QTreeWidgetItem* item = category->child(i); item->isHidden()) {
                item->setHidden(false);
            }
        }
    }
}

VaultNode* TreeFinder::FirstShownItem() const {
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        const VaultNode* category = m_tree.Category(c);
        if (category->isHidden()) {
            continue;
        }
        for (int i = 0; i < category->childCount(); ++i) {
            VaultNode* item = VaultTree::Node(category->child(i));
            if (item != nullptr && !item->isHidden()) {
                return item;
            }
        }
    }
    return nullptr;
}

void TreeFinder::Forget() {
    for (auto& [record, text] : m_texts) {
        Wipe(text);
    }
    m_texts.clear();
}

}  // namespace cofrix::desktop
