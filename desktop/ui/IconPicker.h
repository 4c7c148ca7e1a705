#pragma once

#include <QToolButton>

class QFrame;

namespace cofrix::desktop {

class FavIconList;

// An icon button with a drop-down grid of the tree pictures. The button shows the picture
// chosen; picking one in the grid closes it and shows the new picture.
class IconPicker : public QToolButton {
    Q_OBJECT

public:
    explicit IconPicker(QWidget* parent = nullptr);
    ~IconPicker() override;

    // Adds one entry per tree picture, its number as the entry's extra data.
    void FillTreeIcons();

    // Selects the entry carrying `number` (nothing for a number no entry carries).
    void SelectIcon(int number);
    // The number of the selected entry; 0 when none is selected.
    [[nodiscard]] int IconNumber() const;

    [[nodiscard]] FavIconList* List() const { return m_list; }
    [[nodiscard]] bool IsPopupOpen() const;
    void OpenPopup();
    void ClosePopup();

signals:
    void IconPicked(int number);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnIconSelected();
    void ShowSelectedImage();

    QFrame* m_popup;
    FavIconList* m_list;
};

}  // namespace cofrix::desktop
