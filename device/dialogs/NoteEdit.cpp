#include "device/dialogs/NoteEdit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace cofrix::device {

NoteEdit::NoteEdit(int maxLength, QWidget* parent) : QPlainTextEdit(parent), maxLength_(maxLength) {
    setTabChangesFocus(true);
    setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(document(), &QTextDocument::contentsChange, this, &NoteEdit::OnContentsChange);
}

void NoteEdit::OnContentsChange(int position, int /*removed*/, int added) {
    if (trimming_ || added <= 0) {
        return;
    }
    // The document counts one closing paragraph mark that the text does not hold.
    const int length = document()->characterCount() - 1;
    const int excess = length - maxLength_;
    if (excess <= 0) {
        return;
    }
    const int end = std::min(position + added, length);
    const int cut = std::min(excess, end - position);
    trimming_ = true;
    QTextCursor cursor(document());
    cursor.setPosition(end - cut);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    trimming_ = false;
}

}  // namespace cofrix::device
