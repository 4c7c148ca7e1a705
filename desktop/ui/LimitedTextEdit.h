#pragma once

#include <QPlainTextEdit>

#include "platform/TextLimits.h"

namespace cofrix::desktop {

// A multi-line box that holds at most a given number of characters (UTF-16 units, counted as
// stored: with CR LF line breaks each break takes two): typing or pasting more keeps only what
// fits.
class LimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LimitedTextEdit(int maxLength, QWidget* parent = nullptr);

    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength) { maxLength_ = maxLength; }
    // Shows a stored note, keeping its line breaks for NoteText.
    void SetNote(const QString& stored);
    QString NoteText() const;

private:
    void OnContentsChange(int position, int removed, int added);

    int maxLength_;
    platform::LineBreaks breaks_ = platform::LineBreaks::Lf;
    bool trimming_ = false;
};

}  // namespace cofrix::desktop
