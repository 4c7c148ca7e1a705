#include "platform/NoteEdit.h"

#include <QTextDocument>

namespace cofrix::platform {

NoteEdit::NoteEdit(int maxLength, QWidget* parent)
    : QPlainTextEdit(parent), m_maxLength(maxLength) {
    setTabChangesFocus(true);
    // Every way text comes in ends in a change of the document, so the limit is kept there.
    connect(document(), &QTextDocument::contentsChange, this, &NoteEdit::OnContentsChange);
}

void NoteEdit::SetNote(const QString& stored) {
    m_breaks = LineBreaksOf(stored);
    setPlainText(NoteForEditing(stored));
}

QString NoteEdit::NoteText() const {
    return NoteForStoring(toPlainText(), m_breaks);
}

void NoteEdit::OnContentsChange(int position, int /*removed*/, int added) {
    if (m_trimming) {
        return;
    }
    m_trimming = true;
    TrimInsertion(*this, position, added, m_maxLength, m_breaks);
    m_trimming = false;
}

}  // namespace cofrix::platform
