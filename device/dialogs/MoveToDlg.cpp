#include "device/dialogs/MoveToDlg.h"

#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "device/controls/ImageList.h"
#include "device/shell/DeviceStrings.h"

namespace cofrix::device {

MoveToDlg::MoveToDlg(const QTreeWidget& tree, const ImageList& images, IconOf iconOf)
    : DeviceDialog(LoadDeviceString(ids::kAppName), true),
      tree_(tree),
      images_(images),
      iconOf_(std::move(iconOf)) {
    setObjectName(QStringLiteral("MoveToDlg"));
    QWidget* body = Body();
    list_ = new QListWidget(body);
    list_->setObjectName(QStringLiteral("list1032"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(images.IconSize());
    list_->setUniformItemSizes(true);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selection stays visible while another control has the focus.
    QPalette colours = list_->palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    list_->setPalette(colours);

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 2);
    column->setSpacing(4);
    column->addWidget(new QLabel(QStringLiteral("Select a folder to move to:"), body));
    column->addWidget(list_, 1);
}

void MoveToDlg::OnInitDialog() {
    list_->clear();
    rows_.clear();
    chosen_ = nullptr;
    // The category of the selected item is where it is already.
    const QTreeWidgetItem* selected = tree_.currentItem();
    const QTreeWidgetItem* own = selected != nullptr ? selected->parent() : nullptr;
    for (int i = 0; i < tree_.topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = tree_.topLevelItem(i);
        if (category == own) {
            continue;
        }
        list_->addItem(new QListWidgetItem(images_.Icon(iconOf_(category)), category->text(0)));
        rows_.push_back(category);
    }
    // Rows take the list's width, so a long name ends in "..." rather than widening every
    // row past the screen behind a sideways scroll bar.
    if (list_->count() > 0) {
        const QSize row(1, list_->sizeHintForRow(0));
        for (int i = 0; i < list_->count(); ++i) {
            list_->item(i)->setSizeHint(row);
        }
    }
}

bool MoveToDlg::OnOK() {
    const int row = list_->currentRow();
    const bool selected = row >= 0 && list_->item(row)->isSelected();
    chosen_ = selected ? rows_[static_cast<std::size_t>(row)] : nullptr;
    return true;
}

}  // namespace cofrix::device
