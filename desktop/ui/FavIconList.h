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
    explicit FavIconItemCollection(FavIconList& list) : m_list(list) {}

    // Appends an entry; returns its index.
    int Add(const FavIconItem& item);
    // The index of the first entry carrying `extraData`; -1 when there is none.
    [[nodiscard]] int FindIcon(int extraData) const;
    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] const FavIconItem& At(int index) const {
        return m_items.at(static_cast<std::size_t>(index));
    }

private:
    FavIconList& m_list;
    std::vector<FavIconItem> m_items;
};

// A grid of small pictures to pick one from. Picking with the mouse or the keyboard raises
// IconSelected; selecting from code does not.
class FavIconList : public QListWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 6;

    explicit FavIconList(QWidget* parent = nullptr);

    FavIconItemCollection& Items() { return m_items; }
    [[nodiscard]] const FavIconItemCollection& Items() const { return m_items; }

    // -1 when nothing is selected.
    [[nodiscard]] int SelectedIndex() const;
    void SetSelectedIndex(int index);
    [[nodiscard]] int ExtraData(int index) const { return m_items.At(index).ExtraData; }
    [[nodiscard]] const QPixmap& IconImage(int index) const { return m_items.At(index).IconImage; }
    void EnsureVisible(int index);

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void IconSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class FavIconItemCollection;
    void AddEntry(const FavIconItem& item);

    FavIconItemCollection m_items;
};

}  // namespace cofrix::desktop
