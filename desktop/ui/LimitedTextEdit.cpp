#include "desktop/ui/LimitedTextEdit.h"

#include <algorithm>

#include <QTextCursor>
#include <QTextDocument>

namespace cofrix::desktop {

LimitedTextEdit::LimitedTextEdit(int maxLength, QWidget* parent)
    : QPlainTextEdit(parent), maxLength_(maxLength) {
    connect(document(), &QTextDocument::contentsChange, this, &LimitedTextEdit::OnContentsChange);
}

void LimitedTextEdit::OnContentsChange(int position, int, int added) {
    if (trimming_ || added <= 0) {
        return;
    }
    const qsizetype excess = toPlainText().size() - maxLength_;
    if (excess <= 0) {
        return;
    }
    // Drop the end of what was just inserted, never a character that was there before.
    QTextCursor cursor(document());
    const int end = std::min(position + added, document()->characterCount() - 1);
    int start = end - static_cast<int>(std::min<qsizetype>(excess, added));
    // Do not leave half of a surrogate pair behind.
    if (start > 0 && document()->characterAt(start - 1).isHighSurrogate()) {
        --start;
    }
    trimming_ = true;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    trimming_ = false;
}

}  // namespace cofrix::desktop
