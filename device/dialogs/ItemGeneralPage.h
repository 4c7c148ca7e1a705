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

    platform::NoteEdit* Note() const { return note_; }
    QLabel* LastUpdate() const { return lastUpdate_; }

protected:
    void OnCreate() override;

private:
    platform::NoteEdit* note_ = nullptr;
    QLabel* lastUpdate_ = nullptr;
};

}  // namespace cofrix::device
