#pragma once

class QTreeWidgetItem;

namespace cofrix::device {

class MainView;

// The commands that edit the vault in memory, which is the tree: new category and item,
// modify, move, copy and delete. None of them writes the data file; the next lock or the
// close does.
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
    void ModifyItem(QTreeWidgetItem* node);
    void ModifyCategory(QTreeWidgetItem* node);
    // The category that new items go to: the selected category, or the selected item's.
    [[nodiscard]] QTreeWidgetItem* TargetCategory() const;
    void SelectAndShow(QTreeWidgetItem* node);

    MainView& m_view;
};

}  // namespace cofrix::device
