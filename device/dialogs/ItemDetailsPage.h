#pragma once

#include <array>

#include "device/dialogs/ItemPage.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace cofrix::device {

class IconButton;
class ImageList;

// "Details": type, Description, Info1, Info2 and icon. The Info labels follow the selected
// type at once, and so does the generate button beside a field the type masks.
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
    // The generate button of Info1 (0) or Info2 (1).
    QToolButton* GenerateButton(int field) const {
        return generators_.at(static_cast<std::size_t>(field));
    }
    // Fills Info1 (0) or Info2 (1) with a new password; false when none could be made.
    bool GenerateInto(int field);
    // Runs the generator's options dialog and stores what it sets.
    void EditGeneratorOptions();

protected:
    void OnCreate() override;

private:
    void UpdateLabels();
    QToolButton* MakeGenerateButton(int field);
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
    std::array<QToolButton*, 2> generators_{};
};

}  // namespace cofrix::device
