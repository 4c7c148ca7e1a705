#pragma once

#include <QDialog>

#include <array>

#include "vault/DataStore.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace cofrix::desktop {

// Renames the seven field labels of each item type, in the store's own table: a type's edits
// are stored when the user moves to another type or closes with "&Close". Closing by the
// window frame drops the edits of the type shown. There is nothing to cancel.
class FieldNameForm : public QDialog {
    Q_OBJECT

public:
    explicit FieldNameForm(FieldDescriptions& descriptions, QWidget* parent = nullptr);

    FieldDescriptions& FieldDescs;
    int iCurType = 0;
    bool bIsDefault = false;
    bool bModified = false;
    bool bInitialLoad = true;

    [[nodiscard]] QListWidget* TypeList() const { return m_types; }
    [[nodiscard]] QLineEdit* LabelBox(int number) const {
        return m_boxes.at(static_cast<std::size_t>(number - 1));
    }
    [[nodiscard]] QPushButton* CloseButton() const { return m_close; }
    [[nodiscard]] QPushButton* DefaultsButton() const { return m_defaults; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadType(int type, bool bDefault);
    void SaveType(int type);
    void OnTypeSelected(int type);
    void OnEdited();
    void OnClose();

    QListWidget* m_types;
    std::array<QLineEdit*, kNumInfoFields> m_boxes{};
    QPushButton* m_close;
    QPushButton* m_defaults;
    bool m_closingByFrame = false;
};

}  // namespace cofrix::desktop
