#include "desktop/ui/FavIconList.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace cofrix::desktop {

namespace {

constexpr int kCell = 28;
constexpr int kIconSize = 20;

}  // namespace

int FavIconItemCollection::Add(const FavIconItem& item) {
    items_.push_back(item);
    list_.AddEntry(item);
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

FavIconList::FavIconList(QWidget* parent) : QListWidget(parent), items_(*this) {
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

void FavIconList::SetSelectedIndex(int index) {
    if (index < 0 || index >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(index);
}

void FavIconList::EnsureVisible(int index) {
    if (QListWidgetItem* entry = item(index)) {
        scrollToItem(entry, QAbstractItemView::EnsureVisible);
    }
}

QSize FavIconList::sizeHint() const {
    const int frame = 2 * frameWidth();
    return {kColumns * kCell + frame + verticalScrollBar()->sizeHint().width(),
            kRows * kCell + frame};
}

void FavIconList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (SelectedIndex() >= 0) {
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
