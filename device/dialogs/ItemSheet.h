#pragma once

#include <QDate>

#include <memory>

#include "device/shell/DeviceDialog.h"

class QTabWidget;

namespace cofrix::device {

class DeviceStore;
class ImageList;
class ItemDetailsPage;
class ItemGeneralPage;
class ItemMorePage;
class ItemPage;
struct ItemRecord;

// The editor of one item: three pages, "Details", "More" and "General", with their tabs at
// the bottom. Confirming writes every page that was shown straight into the record, each
// field encrypted; the sheet itself never saves.
class ItemSheet : public DeviceDialog {
    Q_OBJECT

public:
    ItemSheet();
    ~ItemSheet() override;

    // record: an existing item, edited in place (the caller keeps it); null for a new item,
    // which the sheet makes and keeps until TakeNewItem. today: the first month of the date
    // list.
    void SetItem(const ImageList& images, DeviceStore& store, ItemRecord* record,
                 QDate today = QDate::currentDate());

    // The new item, handed over; null when it was never confirmed or confirmed with an empty
    // Description, and for an existing item.
    std::unique_ptr<ItemRecord> TakeNewItem();

    bool IsNew() const { return static_cast<bool>(newRecord_); }
    QTabWidget* Tabs() const { return tabs_; }
    ItemDetailsPage* Details() const { return details_; }
    ItemMorePage* More() const { return more_; }
    ItemGeneralPage* General() const { return general_; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;
    QString HelpTopic() const override;

private:
    ItemPage* PageAt(int index) const;
    void OnTabChanged(int index);

    std::unique_ptr<ItemRecord> newRecord_;
    QTabWidget* tabs_;
    ItemDetailsPage* details_ = nullptr;
    ItemMorePage* more_ = nullptr;
    ItemGeneralPage* general_ = nullptr;
    int activeTab_ = -1;
};

}  // namespace cofrix::device
