#pragma once

#include <QPlainTextEdit>

namespace cofrix::device {

// A multi-line box that holds at most maxLength characters: typing or pasting past the limit
// keeps only what fits, as a limited edit box refuses the rest.
class NoteEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NoteEdit(int maxLength, QWidget* parent = nullptr);

    int MaxLength() const { return maxLength_; }

private:
    void OnContentsChange(int position, int removed, int added);

    int maxLength_;
    bool trimming_ = false;
};

}  // namespace cofrix::device
