#include "platform/FindFolding.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <atomic>

#include "platform/WipeText.h"

namespace cofrix::platform {

namespace {

bool IsMark(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return false;
    }
}

// The code point at `i`, and how many units it takes: a lone surrogate counts as itself.
struct CodePoint {
    char32_t value;
    qsizetype units;
};
CodePoint CodePointAt(QStringView text, qsizetype i) {
    const QChar first = text[i];
    if (first.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        return {QChar::surrogateToUcs4(first, text[i + 1]), 2};
    }
    return {first.unicode(), 1};
}

// The whole rule for one character, through Qt's normalisation: right for every character,
// but far too slow to run over whole vaults.
QString FoldSlowly(QStringView character) {
    const QString decomposed = character.toString().normalized(QString::NormalizationForm_D);
    QString bare;
    for (qsizetype i = 0; i < decomposed.size();) {
        const CodePoint c = CodePointAt(decomposed, i);
        if (!IsMark(c.value)) {
            bare.append(QStringView(decomposed).sliced(i, c.units));
        }
        i += c.units;
    }
    return std::move(bare).toCaseFolded();
}

// What each unit of the basic plane folds to, worked out the first time it is met. Atomic, so
// that two threads folding at once only ever work out the same answer twice.
constexpr char16_t kUnknown = 0;
constexpr char16_t kDropped = 1;  // a mark
constexpr char16_t kSeveral = 2;  // folds to more than one unit
char16_t FoldedUnit(char16_t unit) {
    static std::array<std::atomic<char16_t>, 0x10000> table;
    std::atomic<char16_t>& entry = table[unit];
    char16_t folded = entry.load(std::memory_order_relaxed);
    if (folded == kUnknown) {
        if (QChar::isSurrogate(unit)) {
            folded = unit;
        } else {
            const QString once = FoldSlowly(QStringView(&unit, 1));
            folded = once.isEmpty() ? kDropped : once.size() == 1 ? once[0].unicode() : kSeveral;
        }
        entry.store(folded, std::memory_order_relaxed);
    }
    return folded;
}

// Hangul syllables decompose by arithmetic into jamo, which have no case and are no marks.
constexpr char16_t kSyllableFirst = 0xAC00;
constexpr char16_t kSyllableLast = 0xD7A3;
constexpr char16_t kLeadingFirst = 0x1100;
constexpr char16_t kVowelFirst = 0x1161;
constexpr char16_t kTrailingBefore = 0x11A7;
constexpr int kTrailings = 28;  // the first meaning none
constexpr int kPerLeading = 21 * kTrailings;

// The folded text as it is built. It starts as long as the text, which is enough unless a
// character folds to several units; growing wipes the buffer it leaves.
class FoldedText {
public:
    explicit FoldedText(qsizetype capacity)
        : m_text(capacity, Qt::Uninitialized), m_out(m_text.data()), m_capacity(capacity) {}

    void Append(char16_t unit) {
        MakeRoom(1);
        m_out[m_length++] = QChar(unit);
    }
    void Append(QStringView units) {
        MakeRoom(units.size());
        std::copy(units.begin(), units.end(), m_out + m_length);
        m_length += units.size();
    }
    QString Take() && {
        m_text.truncate(m_length);
        return std::move(m_text);
    }

private:
    void MakeRoom(qsizetype more) {
        if (m_length + more > m_capacity) {
            Grow(more);
        }
    }
    void Grow(qsizetype more) {
        m_capacity = std::max(m_capacity * 2, m_length + more);
        QString grown(m_capacity, Qt::Uninitialized);
        std::copy(m_out, m_out + m_length, grown.data());
        WipeText(m_text);
        m_text = std::move(grown);
        m_out = m_text.data();
    }

    QString m_text;
    QChar* m_out;
    qsizetype m_capacity;
    qsizetype m_length = 0;
};

void AppendBasic(char16_t unit, FoldedText& out) {
    if (unit >= kSyllableFirst && unit <= kSyllableLast) {
        const int index = unit - kSyllableFirst;
        out.Append(static_cast<char16_t>(kLeadingFirst + index / kPerLeading));
        out.Append(static_cast<char16_t>(kVowelFirst + index % kPerLeading / kTrailings));
        if (index % kTrailings != 0) {
            out.Append(static_cast<char16_t>(kTrailingBefore + index % kTrailings));
        }
        return;
    }
    const char16_t folded = FoldedUnit(unit);
    if (folded == kSeveral) {
        // None in Qt's tables today but the syllables above; kept so that no text is lost.
        out.Append(FoldSlowly(QStringView(&unit, 1)));
    } else if (folded != kDropped) {
        out.Append(folded);
    }
}

// Outside the basic plane no case folding reaches beyond one character, and few characters
// decompose; those few take the slow way.
void AppendSupplementary(char32_t c, QStringView pair, FoldedText& out) {
    if (IsMark(c)) {
        return;
    }
    if (QChar::decompositionTag(c) == QChar::Canonical) {
        out.Append(FoldSlowly(pair));
        return;
    }
    const char32_t folded = QChar::toCaseFolded(c);
    if (QChar::requiresSurrogates(folded)) {
        out.Append(QChar::highSurrogate(folded));
        out.Append(QChar::lowSurrogate(folded));
    } else {
        out.Append(static_cast<char16_t>(folded));
    }
}

}  // namespace

QString FoldForFind(QStringView text) {
    if (text.isEmpty()) {
        return {};
    }
    FoldedText folded(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            folded.Append(unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit | 0x20) : unit);
            ++i;
            continue;
        }
        const CodePoint c = CodePointAt(text, i);
        if (c.units == 2) {
            AppendSupplementary(c.value, text.sliced(i, 2), folded);
        } else {
            AppendBasic(unit, folded);
        }
        i += c.units;
    }
    return std::move(folded).Take();
}

}  // namespace cofrix::platform
