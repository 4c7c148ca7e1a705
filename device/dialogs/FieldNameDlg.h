#pragma once

#include <array>

#include "device/shell/DeviceDialog.h"
#include "vault/VaultFormat.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace cofrix::device {

class DeviceStore;

// Edits the seven field labels of each item type in the store, in place: a type's labels are
// stored when the user leaves the type or confirms, and a type shown with its defaults has
// its own labels removed. There is no way to discard the changes.
class FieldNameDlg : public DeviceDialog {
    Q_OBJECT

public:
    static constexpr int kUseDefaults = 32804;

    explicit FieldNameDlg(DeviceStore& store);

    QComboBox* TypeList() const { return typeList_; }
    QLineEdit* Box(int field) const { return boxes_[static_cast<std::size_t>(field)]; }
    QToolButton* UseDefaultsButton() const { return useDefaults_; }

    // What "Use Defaults" does.
    void UseDefaults();

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void OnTypeChange(int type);
    void OnBoxChange();
    void ShowDefaults();
    void SaveShownType();

    DeviceStore& store_;
    int shownType_ = 0;
    bool bShowingDefaults_ = false;
    bool bModified_ = false;
    bool bInitializing_ = true;
    QComboBox* typeList_;
    std::array<QLineEdit*, kNumInfoFields> boxes_{};
    QToolButton* useDefaults_;
};

}  // namespace cofrix::device
