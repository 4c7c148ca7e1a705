#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace cofrix::desktop {

// The search box above the tree. Each change of its text is reported at once; Enter asks for
// the first match, Escape gives the search up, the close button ends it keeping the selection.
class FindBar : public QWidget {
    Q_OBJECT

public:
    explicit FindBar(QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* Box() const { return m_box; }
    [[nodiscard]] QToolButton* CloseButton() const { return m_close; }
    [[nodiscard]] QString Text() const;

    // Shows the bar and puts the focus in the box, its text selected for a new search.
    void Open();
    // Empties and hides the bar, reporting no change.
    void Dismiss();

signals:
    void TextChanged(const QString& text);
    void Accepted();
    void Cancelled();
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box = nullptr;
    QToolButton* m_close = nullptr;
};

}  // namespace cofrix::desktop
