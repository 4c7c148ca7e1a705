#pragma once

#include <QPlainTextEdit>

#include "platform/TextLimits.h"

namespace cofrix::device {

// A multi-line box that holds at most maxLength characters as stored (a CR LF line break takes
// two): typing or pasting past the limit keeps only what fits, as a limited edit box refuses
// the rest, and never half of a surrogate pair.
class NoteEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NoteEdit(int maxLength, QWidget* parent = nullptr);

    int MaxLength() const { return maxLength_; }
    // Shows a stored note, keeping its line breaks for NoteText.
    void SetNote(const QString& stored);
    QString NoteText() const;

private:
    void OnContentsChange(int position, int removed, int added);

    int maxLength_;
    platform::LineBreaks breaks_ = platform::LineBreaks::Lf;
    bool trimming_ = false;
};

}  // namespace cofrix::device
