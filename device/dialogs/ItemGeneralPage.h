#pragma once

#include "device/dialogs/ItemPage.h"
#include "vault/FileTime.h"

class QLabel;

namespace cofrix::platform {
class NoteEdit;
}

namespace cofrix::device {

// The text "Last Update:" shows for a modification time.
QString LastUpdateText(FileTime modified);

// "General": the note and the time of the last change.
class ItemGeneralPage : public ItemPage {
    Q_OBJECT

public:
    ItemGeneralPage(ItemRecord& record, DeviceStore& store, bool isNew, QWidget* parent);

    void OnApply() override;

    [[nodiscard]] platform::NoteEdit* Note() const { return m_note; }
    [[nodiscard]] QLabel* LastUpdate() const { return m_lastUpdate; }

protected:
    void OnCreate() override;

private:
    platform::NoteEdit* m_note = nullptr;
    QLabel* m_lastUpdate = nullptr;
};

}  // namespace cofrix::device
