#pragma once

#include <QPersistentModelIndex>

#include <vector>

#include "device/shell/DeviceDialog.h"

class QListWidget;

namespace cofrix::platform {
class VaultItemModel;
}  // namespace cofrix::platform

namespace cofrix::device {

class ImageList;

// Lets the user pick the category that the selected item moves to: every category of the
// tree but the item's own, in tree order, each with its icon.
class MoveToDlg : public DeviceDialog {
    Q_OBJECT

public:
    // selected: the node whose category is left out (the item to move).
    MoveToDlg(const platform::VaultItemModel& model, const QModelIndex& selected,
              const ImageList& images);

    // The category chosen with OK; invalid when none was selected.
    [[nodiscard]] QModelIndex Chosen() const { return m_chosen; }
    [[nodiscard]] QListWidget* List() const { return m_list; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    const platform::VaultItemModel& m_model;
    QPersistentModelIndex m_selected;
    const ImageList& m_images;
    QListWidget* m_list;
    std::vector<QPersistentModelIndex> m_rows;
    QPersistentModelIndex m_chosen;
};

}  // namespace cofrix::device
