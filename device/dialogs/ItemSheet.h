#pragma once

#include <QDate>

#include <memory>

#include "device/shell/DeviceDialog.h"

class QTabWidget;

namespace cofrix {
struct ItemRecord;
}  // namespace cofrix

namespace cofrix::device {

class DeviceStore;
class ImageList;
class ItemDetailsPage;
class ItemGeneralPage;
class ItemMorePage;
class ItemPage;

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

    [[nodiscard]] bool IsNew() const { return static_cast<bool>(m_newRecord); }
    [[nodiscard]] QTabWidget* Tabs() const { return m_tabs; }
    [[nodiscard]] ItemDetailsPage* Details() const { return m_details; }
    [[nodiscard]] ItemMorePage* More() const { return m_more; }
    [[nodiscard]] ItemGeneralPage* General() const { return m_general; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;
    [[nodiscard]] QString HelpTopic() const override;

private:
    [[nodiscard]] ItemPage* PageAt(int index) const;
    void OnTabChanged(int index);

    std::unique_ptr<ItemRecord> m_newRecord;
    QTabWidget* m_tabs;
    ItemDetailsPage* m_details = nullptr;
    ItemMorePage* m_more = nullptr;
    ItemGeneralPage* m_general = nullptr;
    int m_activeTab = -1;
};

}  // namespace cofrix::device
