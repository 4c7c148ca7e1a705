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

    [[nodiscard]] QComboBox* TypeList() const { return m_typeList; }
    [[nodiscard]] QLineEdit* Box(int field) const {
        return m_boxes[static_cast<std::size_t>(field)];
    }
    [[nodiscard]] QToolButton* UseDefaultsButton() const { return m_useDefaults; }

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

    DeviceStore& m_store;
    int m_shownType = 0;
    bool m_showingDefaults = false;
    bool m_modified = false;
    bool m_initializing = true;
    QComboBox* m_typeList;
    std::array<QLineEdit*, kNumInfoFields> m_boxes{};
    QToolButton* m_useDefaults;
};

}  // namespace cofrix::device
