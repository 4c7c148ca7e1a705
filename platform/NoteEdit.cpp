#include "platform/NoteEdit.h"

#include <QTextDocument>

namespace cofrix::platform {

NoteEdit::NoteEdit(int maxLength, QWidget* parent) : QPlainTextEdit(parent), maxLength_(maxLength) {
    setTabChangesFocus(true);
    // Every way text comes in ends in a change of the document, so the limit is kept there.
    connect(document(), &QTextDocument::contentsChange, this, &NoteEdit::OnContentsChange);
}

void NoteEdit::SetNote(const QString& stored) {
    breaks_ = LineBreaksOf(stored);
    setPlainText(NoteForEditing(stored));
}

QString NoteEdit::NoteText() const {
    return NoteForStoring(toPlainText(), breaks_);
}

void NoteEdit::OnContentsChange(int position, int /*removed*/, int added) {
    if (trimming_) {
        return;
    }
    trimming_ = true;
    TrimInsertion(*this, position, added, maxLength_, breaks_);
    trimming_ = false;
}

}  // namespace cofrix::platform
