#include "device/dialogs/MoveToDlg.h"

#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "device/controls/IconRowDelegate.h"
#include "device/controls/ImageList.h"
#include "device/shell/DeviceStrings.h"
#include "device/shell/TouchMetrics.h"

namespace cofrix::device {

MoveToDlg::MoveToDlg(const QTreeWidget& tree, const ImageList& images, IconOf iconOf)
    : DeviceDialog(LoadDeviceString(ids::kAppName), true),
      m_tree(tree),
      m_images(images),
      m_iconOf(std::move(iconOf)) {
    setObjectName(QStringLiteral("MoveToDlg"));
    QWidget* body = Body();
    m_list = new QListWidget(body);
    m_list->setObjectName(QStringLiteral("list1032"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(images.IconSize());
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new IconRowDelegate(m_list));
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EnableFingerScrolling(m_list);
    // The selection stays visible while another control has the focus.
    QPalette colours = m_list->palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    m_list->setPalette(colours);

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 2);
    column->setSpacing(4);
    column->addWidget(new QLabel(QStringLiteral("Select a folder to move to:"), body));
    column->addWidget(m_list, 1);
}

void MoveToDlg::OnInitDialog() {
    m_list->clear();
    m_rows.clear();
    m_chosen = nullptr;
    // The category of the selected item is where it is already.
    const QTreeWidgetItem* selected = m_tree.currentItem();
    const QTreeWidgetItem* own = selected != nullptr ? selected->parent() : nullptr;
    for (int i = 0; i < m_tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = m_tree.topLevelItem(i);
        if (category == own) {
            continue;
        }
        m_list->addItem(
            new QListWidgetItem(m_images.IconOrPlaceholder(m_iconOf(category)), category->text(0)));
        m_rows.push_back(category);
    }
    // Rows take the list's width, so a long name ends in "..." rather than widening every
    // row past the screen behind a sideways scroll bar.
    if (m_list->count() > 0) {
        const QSize row(1, m_list->sizeHintForRow(0));
        for (int i = 0; i < m_list->count(); ++i) {
            m_list->item(i)->setSizeHint(row);
        }
    }
}

bool MoveToDlg::OnOK() {
    const int row = m_list->currentRow();
    const bool selected = row >= 0 && m_list->item(row)->isSelected();
    m_chosen = selected ? m_rows[static_cast<std::size_t>(row)] : nullptr;
    return true;
}

}  // namespace cofrix::device
