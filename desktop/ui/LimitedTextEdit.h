#pragma once

#include <QPlainTextEdit>

namespace cofrix::desktop {

// A multi-line box that holds at most a given number of characters (UTF-16 units): typing or
// pasting more keeps only what fits.
class LimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LimitedTextEdit(int maxLength, QWidget* parent = nullptr);

    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength) { maxLength_ = maxLength; }

private:
    void OnContentsChange(int position, int removed, int added);

    int maxLength_;
    bool trimming_ = false;
};

}  // namespace cofrix::desktop
