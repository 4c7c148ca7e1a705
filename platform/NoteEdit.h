#pragma once

#include <QPlainTextEdit>

#include "platform/TextLimits.h"

namespace cofrix::platform {

// A multi-line note box that holds at most maxLength characters as stored (UTF-16 units; a
// CR LF line break takes two). Whatever brings text in (typing, pasting, an input method)
// keeps only what fits, never half of a surrogate pair and never text that was there before.
// Tab moves on to the next box, as in the rest of a form.
class NoteEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NoteEdit(int maxLength, QWidget* parent = nullptr);

    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength) { maxLength_ = maxLength; }
    // Shows a stored note, keeping its line breaks for NoteText.
    void SetNote(const QString& stored);
    QString NoteText() const;

private:
    void OnContentsChange(int position, int removed, int added);

    int maxLength_;
    LineBreaks breaks_ = LineBreaks::Lf;
    bool trimming_ = false;
};

}  // namespace cofrix::platform
