#pragma once

#include "device/dialogs/ItemPage.h"

class QComboBox;
class QLabel;

namespace cofrix::device {

class IconButton;
class ImageList;

// "Details": type, Description, Info1, Info2 and icon. The Info labels follow the selected
// type at once.
class ItemDetailsPage : public ItemPage {
    Q_OBJECT

public:
    ItemDetailsPage(ItemRecord& record, DeviceStore& store, bool isNew, const ImageList& images,
                    QWidget* parent);

    // Set when the editor was never confirmed, or confirmed with an empty Description.
    bool DescriptionBlank() const { return bDescBlank_; }

    void OnKillActive() override;
    void OnApply() override;

    QComboBox* TypeList() const { return typeList_; }
    IconButton* Icon() const { return iconButton_; }

protected:
    void OnCreate() override;

private:
    void UpdateLabels();
    int SelectedType() const;

    const ImageList& images_;
    bool bDescBlank_ = true;
    QComboBox* typeList_ = nullptr;
    QLineEdit* description_ = nullptr;
    QLabel* info1Label_ = nullptr;
    QLabel* info2Label_ = nullptr;
    QLineEdit* info1_ = nullptr;
    QLineEdit* info2_ = nullptr;
    IconButton* iconButton_ = nullptr;
};

}  // namespace cofrix::device
