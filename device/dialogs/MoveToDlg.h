#pragma once

#include <functional>
#include <vector>

#include "device/shell/DeviceDialog.h"

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace cofrix::device {

class ImageList;

// Lets the user pick the category that the selected item moves to: every category of the
// tree but the item's own, in tree order, each with its icon.
class MoveToDlg : public DeviceDialog {
    Q_OBJECT

public:
    // How the tree tells a category's icon number.
    using IconOf = std::function<int(const QTreeWidgetItem*)>;

    MoveToDlg(const QTreeWidget& tree, const ImageList& images, IconOf iconOf);

    // The category chosen with OK; null when none was selected.
    [[nodiscard]] QTreeWidgetItem* Chosen() const { return m_chosen; }
    [[nodiscard]] QListWidget* List() const { return m_list; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    const QTreeWidget& m_tree;
    const ImageList& m_images;
    IconOf m_iconOf;
    QListWidget* m_list;
    std::vector<QTreeWidgetItem*> m_rows;
    QTreeWidgetItem* m_chosen = nullptr;
};

}  // namespace cofrix::device
