#pragma once

#include <QFont>
#include <QWidget>

#include <filesystem>

#include "device/store/DeviceStore.h"

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::device {

class CategoryTree;
class DetailPane;
struct DeviceSettings;

// The main screen: the category tree over the detail pane. It owns the store, opens the
// vault once right after it is created, and writes the vault back when it goes away.
class MainView : public QWidget {
    Q_OBJECT

public:
    MainView(const DeviceSettings& settings, platform::MessageBoxPresenter& boxes,
             const std::filesystem::path& documentsFolder, QWidget* parent = nullptr);
    ~MainView() override;

    CategoryTree* Tree() const { return tree_; }
    DetailPane* Pane() const { return pane_; }
    DeviceStore& Store() { return store_; }

    // Asks for the password and loads the vault, or starts a new one; runs once, queued when
    // the view is created.
    void OpenVault();

    // Shows the tree's selection in the pane.
    void RefreshDetailPane();

    // A command of the menu bar or the context menu; false when the view has none of that
    // number.
    bool OnCommand(int id);

    // The view is going away: the vault is written. Runs once.
    void OnDestroy();

signals:
    // The open sequence got through: the vault is shown.
    void vaultOpened();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool UnlockExisting();
    bool CreateNewVault();
    void ShowError(const QString& text);
    void PostClose();

    const DeviceSettings& settings_;
    platform::MessageBoxPresenter& boxes_;
    CategoryTree* tree_;
    DetailPane* pane_;
    QFont treeFont_;
    DeviceStore store_;
    bool opened_ = false;
    bool destroyed_ = false;
};

}  // namespace cofrix::device
