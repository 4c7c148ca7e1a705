#pragma once

#include <QListWidget>
#include <QPixmap>

#include <vector>

namespace cofrix::desktop {

class FavIconList;

// One picture of an icon list and the caller's number for it.
struct FavIconItem {
    FavIconItem(QPixmap image, int extraData) : IconImage(std::move(image)), ExtraData(extraData) {}

    QPixmap IconImage;
    int ExtraData;
};

// The entries of an icon list, in the order they were added.
class FavIconItemCollection {
public:
    explicit FavIconItemCollection(FavIconList& list) : list_(list) {}

    // Appends an entry; returns its index.
    int Add(const FavIconItem& item);
    // The index of the first entry carrying `extraData`; -1 when there is none.
    int FindIcon(int extraData) const;
    int Count() const { return static_cast<int>(items_.size()); }
    const FavIconItem& At(int index) const { return items_.at(static_cast<std::size_t>(index)); }

private:
    FavIconList& list_;
    std::vector<FavIconItem> items_;
};

// A grid of small pictures to pick one from. Picking with the mouse or the keyboard raises
// IconSelected; selecting from code does not.
class FavIconList : public QListWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 6;

    explicit FavIconList(QWidget* parent = nullptr);

    FavIconItemCollection& Items() { return items_; }
    const FavIconItemCollection& Items() const { return items_; }

    // -1 when nothing is selected.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    int ExtraData(int index) const { return items_.At(index).ExtraData; }
    const QPixmap& IconImage(int index) const { return items_.At(index).IconImage; }
    void EnsureVisible(int index);

    QSize sizeHint() const override;

signals:
    void IconSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class FavIconItemCollection;
    void AddEntry(const FavIconItem& item);

    FavIconItemCollection items_;
};

}  // namespace cofrix::desktop
