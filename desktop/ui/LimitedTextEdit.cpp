/*
 * Applies the length limit after the fact: the document reports a change, and what does not fit is
 * then trimmed from the inserted range.
 */
#include "desktop/ui/LimitedTextEdit.h"

#include <QTextDocument>

namespace cofrix::desktop {

LimitedTextEdit::LimitedTextEdit(int maxLength, QWidget* parent)
    : QPlainTextEdit(parent), maxLength_(maxLength) {
    connect(document(), &QTextDocument::contentsChange, this, &LimitedTextEdit::OnContentsChange);
}

void LimitedTextEdit::SetNote(const QString& stored) {
    // Set before setPlainText, whose change signal already trims by breaks_.
    breaks_ = platform::LineBreaksOf(stored);
    setPlainText(platform::NoteForEditing(stored));
}

QString LimitedTextEdit::NoteText() const {
    return platform::NoteForStoring(toPlainText(), breaks_);
}

void LimitedTextEdit::OnContentsChange(int position, int, int added) {
    // Edits made while trimming signal again; the flag ignores them.
    if (trimming_) {
        return;
    }
    trimming_ = true;
    platform::TrimInsertion(*this, position, added, maxLength_, breaks_);
    trimming_ = false;
}

}  // namespace cofrix::desktop
