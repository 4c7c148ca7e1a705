/*
 * Lays out pictures in a grid of fixed cells and reports when the user picks one. Entries go in
 * through the collection, which stores the item and then has the list append a matching row, so an
 * index means the same in both. A delegate paints the cells, and a click on an entry or a
 * confirming key raises IconSelected.
 */
#include "desktop/ui/FavIconList.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace cofrix::desktop {

namespace {

constexpr int kCell = 28;
constexpr int kIconSize = 20;

// Draws each entry as its picture centred in its cell, the whole cell highlighted when
// selected: an icon grid has no text for the view to highlight.
class IconCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The inset of one pixel on each side leaves a 26-pixel square of a 28-pixel cell, so
        // neighbouring highlights stay two pixels apart.
        const QRect cell = option.rect.adjusted(1, 1, -1, -1);
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(cell, option.palette.brush(group, QPalette::Highlight));
        } else if (option.state & QStyle::State_MouseOver) {
            QColor hover = option.palette.color(group, QPalette::Highlight);
            hover.setAlpha(60);
            painter->fillRect(cell, hover);
        }
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        // center() rounds down: a cell spanning pixels 1 to 26 gives 13, and 13 - 9 = 4, so the
        // picture spans 4 to 23 with three pixels free on both sides.
        const QRect picture(cell.center() - QPoint(kIconSize / 2 - 1, kIconSize / 2 - 1),
                            QSize(kIconSize, kIconSize));
        icon.paint(painter, picture);
        if (option.state & QStyle::State_HasFocus) {
            QPen pen(option.palette.color(group, QPalette::Text));
            pen.setStyle(Qt::DotLine);
            painter->setPen(pen);
            // An outline drawn with a thin pen reaches one pixel past the rectangle's width and
            // height, so it is shrunk to stay within the highlight.
            painter->drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {kCell, kCell};
    }
};

}  // namespace

int FavIconItemCollection::Add(const FavIconItem& item) {
    m_items.push_back(item);
    m_list.AddEntry(item);
    return Count() - 1;
}

int FavIconItemCollection::FindIcon(int extraData) const {
    for (int i = 0; i < Count(); ++i) {
        if (At(i).ExtraData == extraData) {
            return i;
        }
    }
    return -1;
}

FavIconList::FavIconList(QWidget* parent) : QListWidget(parent), m_items(*this) {
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setIconSize(QSize(kIconSize, kIconSize));
    setGridSize(QSize(kCell, kCell));
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setItemDelegate(new IconCellDelegate(this));
    setMouseTracking(true);
    // itemClicked comes from the mouse alone, so setCurrentRow in SetSelectedIndex raises no
    // IconSelected.
    connect(this, &QListWidget::itemClicked, this, [this] { emit IconSelected(); });
}

void FavIconList::AddEntry(const FavIconItem& item) {
    auto* entry = new QListWidgetItem(QIcon(item.IconImage), QString());
    entry->setData(Qt::UserRole, item.ExtraData);
    entry->setSizeHint(QSize(kCell, kCell));
    entry->setToolTip(QString::number(item.ExtraData));
    addItem(entry);
}

int FavIconList::SelectedIndex() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

// An index out of range clears the selection, so the -1 of a failed FindIcon can be passed
// straight in.
void FavIconList::SetSelectedIndex(int index) {
    if (index < 0 || index >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(index);
}

void FavIconList::EnsureVisible(int index) {
    // item() returns null for an index out of range, and the call then does nothing.
    if (QListWidgetItem* entry = item(index)) {
        scrollToItem(entry, QAbstractItemView::EnsureVisible);
    }
}

QSize FavIconList::sizeHint() const {
    // Room for the columns beside a scroll bar, and a little slack (less than a cell) for the
    // view's own margins.
    const int frame = 2 * frameWidth() + 4;
    // Eight columns take 224 pixels and six rows 168. With a frame width of 1, frame is 6, so the
    // height is 174 and the width 230 plus the scroll bar.
    return {kColumns * kCell + frame + verticalScrollBar()->sizeHint().width(),
            kRows * kCell + frame};
}

void FavIconList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (SelectedIndex() >= 0) {
                // Returning here keeps the key from the base class and from the parent, where
                // Enter could press a dialog's default button. With nothing selected the key takes
                // its usual course.
                emit IconSelected();
                return;
            }
            break;
        default:
            break;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace cofrix::desktop
