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

    [[nodiscard]] int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int maxLength) { m_maxLength = maxLength; }
    // Shows a stored note, keeping its line breaks for NoteText.
    void SetNote(const QString& stored);
    [[nodiscard]] QString NoteText() const;

private:
    void OnContentsChange(int position, int removed, int added);

    int m_maxLength;
    LineBreaks m_breaks = LineBreaks::Lf;
    bool m_trimming = false;
};

}  // namespace cofrix::platform
