/*
 * Lets the user pick a category for an item to move to, from a list of icons and names. Opening
 * the dialog fills the list from the model, leaving out the category the item is in, and keeps
 * each row's model index in a parallel list. Confirming maps the selected row back through that
 * list into m_chosen. The dialog itself moves nothing, and m_chosen stays invalid when no row was
 * selected.
 */
#include "device/dialogs/MoveToDlg.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "device/controls/IconRowDelegate.h"
#include "device/controls/ImageList.h"
#include "device/shell/DeviceStrings.h"
#include "device/shell/TouchMetrics.h"
#include "platform/VaultItemModel.h"

namespace cofrix::device {

MoveToDlg::MoveToDlg(const platform::VaultItemModel& model, const QModelIndex& selected,
                     const ImageList& images)
    : DeviceDialog(LoadDeviceString(ids::kAppName), true),
      m_model(model),
      m_selected(selected),
      m_images(images) {
    setObjectName(QStringLiteral("MoveToDlg"));
    QWidget* body = Body();
    m_list = new QListWidget(body);
    m_list->setObjectName(QStringLiteral("list1032"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(images.IconSize());
    m_list->setUniformItemSizes(true);
    // A view does not own its delegate; making the list its parent is what gets it deleted.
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
    // Rows, their indexes and the earlier choice are reset together, so reopening the dialog
    // starts afresh and cannot keep an old answer.
    m_list->clear();
    m_rows.clear();
    m_chosen = QPersistentModelIndex();
    // The category of the selected item is where it is already.
    const QModelIndex own = m_selected.isValid() ? m_selected.parent() : QModelIndex();
    for (int i = 0; i < m_model.CategoryCount(); ++i) {
        const QModelIndex category = m_model.CategoryIndex(i);
        if (category == own) {
            continue;
        }
        m_list->addItem(new QListWidgetItem(m_images.IconOrPlaceholder(m_model.CategoryIcon(i)),
                                            QString::fromStdU16String(m_model.CategoryName(i))));
        // Must stay in step with addItem, because a skipped category shifts the rows: with three
        // categories and the item in the second, row 1 is category 2.
        m_rows.emplace_back(category);
    }
    // Rows take the list's width, so a long name ends in "..." rather than widening every
    // row past the screen behind a sideways scroll bar.
    if (m_list->count() > 0) {
        // The width of 1 keeps long names out of the size hint; the height is the first row's,
        // which also gives the equal sizes that setUniformItemSizes promises.
        const QSize row(1, m_list->sizeHintForRow(0));
        for (int i = 0; i < m_list->count(); ++i) {
            m_list->item(i)->setSizeHint(row);
        }
    }
}

bool MoveToDlg::OnOK() {
    const int row = m_list->currentRow();
    // A list can have a current row that is not selected, so the row number alone does not count
    // as a choice.
    const bool selected = row >= 0 && m_list->item(row)->isSelected();
    m_chosen = selected ? m_rows[static_cast<std::size_t>(row)] : QPersistentModelIndex();
    // The dialog closes even without a choice, so a confirmed dialog does not imply a valid
    // m_chosen.
    return true;
}

}  // namespace cofrix::device
