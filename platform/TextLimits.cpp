/*
 * Keeps text within a size counted in UTF-16 units as stored. One-line boxes rely on the box's own
 * limit plus a validator that removes broken pairs, while a note is cut back by TrimInsertion
 * after the text has gone in. LineBreaksOf has to see the stored text before NoteForEditing turns
 * its CR LF into LF, and its result then steers both measuring and storing.
 */
#include "platform/TextLimits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>

namespace cofrix::platform {

namespace {

// A box's length limit cuts an insertion at a unit count, which may fall inside a pair; the
// half left behind is dropped here, before the text is taken.
class WholePairs final : public QValidator {
public:
    using QValidator::QValidator;

    // With a limit of 4, "abc" and an emoji of two units is cut to "abc" and a high half, which
    // goes here. The cursor steps back when the removed unit was before it.
    State validate(QString& input, int& pos) const override {
        for (qsizetype i = 0; i < input.size();) {
            const QChar unit = input.at(i);
            const bool lone =
                (unit.isHighSurrogate() &&
                 (i + 1 >= input.size() || !input.at(i + 1).isLowSurrogate())) ||
                (unit.isLowSurrogate() && (i == 0 || !input.at(i - 1).isHighSurrogate()));
            if (lone) {
                input.remove(i, 1);
                if (pos > i) {
                    --pos;
                }
            } else {
                ++i;
            }
        }
        return Acceptable;
    }
};

}  // namespace

void LimitText(QLineEdit* box, int units) {
    box->setMaxLength(units);
    // A validator the box already has is kept.
    if (box->validator() == nullptr) {
        box->setValidator(new WholePairs(box));
    }
}

// One CR LF is enough: a note with mixed breaks is stored with CR LF throughout.
LineBreaks LineBreaksOf(const QString& stored) {
    return stored.contains(QStringLiteral("\r\n")) ? LineBreaks::CrLf : LineBreaks::Lf;
}

QString NoteForEditing(const QString& stored) {
    QString edited = stored;
    edited.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return edited;
}

QString NoteForStoring(const QString& edited, LineBreaks breaks) {
    if (breaks == LineBreaks::Lf) {
        return edited;
    }
    QString stored = edited;
    stored.replace(u'\n', QStringLiteral("\r\n"));
    return stored;
}

qsizetype StoredLength(const QString& edited, LineBreaks breaks) {
    return edited.size() + (breaks == LineBreaks::CrLf ? edited.count(u'\n') : 0);
}

// With CR LF and a limit of 4, "c\nd" added to "ab" makes 6 stored units, 2 too many. Dropping "d"
// frees 1 and the break 2, so "abc" stays.
bool TrimInsertion(QPlainTextEdit& box, int position, int added, qsizetype maxUnits,
                   LineBreaks breaks) {
    if (added <= 0) {
        return false;
    }
    const QString text = box.toPlainText();
    qsizetype excess = StoredLength(text, breaks) - maxUnits;
    if (excess <= 0) {
        return false;
    }
    // The reported insertion may reach past the text, where the cursor could not be set.
    const int end = std::min(position + added, static_cast<int>(text.size()));
    int start = end;
    while (start > position && excess > 0) {
        --start;
        excess -= breaks == LineBreaks::CrLf && text.at(start) == u'\n' ? 2 : 1;
    }
    // Do not leave half of a pair behind.
    if (start > 0 && start < text.size() && text.at(start).isLowSurrogate() &&
        text.at(start - 1).isHighSurrogate()) {
        --start;
    }
    QTextCursor cursor(box.document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return true;
}

}  // namespace cofrix::platform
