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
    [[nodiscard]] bool DescriptionBlank() const { return m_descBlank; }

    void OnKillActive() override;
    void OnApply() override;

    [[nodiscard]] QComboBox* TypeList() const { return m_typeList; }
    [[nodiscard]] IconButton* Icon() const { return m_iconButton; }
    // The generate button of Info1 (0) or Info2 (1).
    [[nodiscard]] QToolButton* GenerateButton(int field) const {
        return m_generators.at(static_cast<std::size_t>(field));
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
    [[nodiscard]] int SelectedType() const;

    const ImageList& m_images;
    bool m_descBlank = true;
    QComboBox* m_typeList = nullptr;
    QLineEdit* m_description = nullptr;
    QLabel* m_info1Label = nullptr;
    QLabel* m_info2Label = nullptr;
    QLineEdit* m_info1 = nullptr;
    QLineEdit* m_info2 = nullptr;
    IconButton* m_iconButton = nullptr;
    std::array<QToolButton*, 2> m_generators{};
};

}  // namespace cofrix::device
