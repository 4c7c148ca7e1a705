#pragma once

#include <QModelIndex>

namespace cofrix::device {

class MainView;

// The commands that edit the vault in memory, through the model the tree shows: new category
// and item, modify, move, copy and delete. None of them writes the data file; the next lock or
// the close does.
class VaultCommands {
public:
    explicit VaultCommands(MainView& view) : m_view(view) {}

    void NewCategory();
    void NewItem();
    void Modify();
    void MoveTo();
    void CreateCopy();
    void Delete();

private:
    void ModifyItem(const QModelIndex& node);
    void ModifyCategory(const QModelIndex& node);
    // The category that new items go to: the selected category, or the selected item's.
    [[nodiscard]] QModelIndex TargetCategory() const;
    void SelectAndShow(const QModelIndex& node);

    MainView& m_view;
};

}  // namespace cofrix::device
