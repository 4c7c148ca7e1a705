/*
 * Caps a note at its stored length by trimming each insertion just after the document takes it,
 * counting line breaks in the style of the last note set.
 */
#include "device/dialogs/NoteEdit.h"

#include <QTextDocument>

namespace cofrix::device {

NoteEdit::NoteEdit(int maxLength, QWidget* parent) : QPlainTextEdit(parent), maxLength_(maxLength) {
    setTabChangesFocus(true);
    setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(document(), &QTextDocument::contentsChange, this, &NoteEdit::OnContentsChange);
}

void NoteEdit::SetNote(const QString& stored) {
    // Must precede setPlainText, which fires contentsChange: the trim there already counts by this
    // style.
    breaks_ = platform::LineBreaksOf(stored);
    setPlainText(platform::NoteForEditing(stored));
}

QString NoteEdit::NoteText() const {
    return platform::NoteForStoring(toPlainText(), breaks_);
}

void NoteEdit::OnContentsChange(int position, int /*removed*/, int added) {
    if (trimming_) {
        return;
    }
    // An edit made by the trim would raise contentsChange again; the flag turns that nested call
    // away.
    trimming_ = true;
    platform::TrimInsertion(*this, position, added, maxLength_, breaks_);
    trimming_ = false;
}

}  // namespace cofrix::device
