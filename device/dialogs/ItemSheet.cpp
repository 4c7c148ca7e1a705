#include "device/dialogs/ItemSheet.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "device/dialogs/ItemDetailsPage.h"
#include "device/dialogs/ItemGeneralPage.h"
#include "device/dialogs/ItemMorePage.h"
#include "device/shell/DeviceStrings.h"
#include "device/store/ItemRecord.h"

namespace cofrix::device {

ItemSheet::ItemSheet() : DeviceDialog(LoadDeviceString(ids::kAppName), false) {
    setObjectName(QStringLiteral("ItemSheet"));
    tabs_ = new QTabWidget(Body());
    tabs_->setObjectName(QStringLiteral("pages"));
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tabs_);
    connect(tabs_, &QTabWidget::currentChanged, this, &ItemSheet::OnTabChanged);
}

ItemSheet::~ItemSheet() = default;

void ItemSheet::SetItem(const ImageList& images, DeviceStore& store, ItemRecord* record,
                        QDate today) {
    const bool isNew = record == nullptr;
    if (isNew) {
        newRecord_ = std::make_unique<ItemRecord>();
        record = newRecord_.get();
    }
    const QSignalBlocker quiet(tabs_);
    details_ = new ItemDetailsPage(*record, store, isNew, images, tabs_);
    more_ = new ItemMorePage(*record, store, isNew, today, tabs_);
    general_ = new ItemGeneralPage(*record, store, isNew, tabs_);
    tabs_->addTab(details_, QStringLiteral("Details"));
    tabs_->addTab(more_, QStringLiteral("More"));
    tabs_->addTab(general_, QStringLiteral("General"));
    tabs_->setCurrentIndex(0);
}

ItemPage* ItemSheet::PageAt(int index) const {
    switch (index) {
        case 0:
            return details_;
        case 1:
            return more_;
        case 2:
            return general_;
        default:
            return nullptr;
    }
}

void ItemSheet::OnInitDialog() {
    activeTab_ = -1;
    OnTabChanged(tabs_->currentIndex());
}

void ItemSheet::OnTabChanged(int index) {
    if (ItemPage* leaving = PageAt(activeTab_)) {
        leaving->OnKillActive();
    }
    activeTab_ = index;
    if (ItemPage* page = PageAt(index)) {
        page->Create();
        page->OnSetActive();
    }
}

bool ItemSheet::OnOK() {
    if (ItemPage* current = PageAt(activeTab_)) {
        current->OnKillActive();
    }
    // In page order, so a More page that was shown writes Info3 to Info7 after Details.
    for (ItemPage* page : {static_cast<ItemPage*>(details_), static_cast<ItemPage*>(more_),
                           static_cast<ItemPage*>(general_)}) {
        if (page != nullptr && page->IsCreated()) {
            page->OnApply();
        }
    }
    return true;
}

QString ItemSheet::HelpTopic() const {
    return QStringLiteral("Cofrix.htm#addnew");
}

std::unique_ptr<ItemRecord> ItemSheet::TakeNewItem() {
    if (!newRecord_) {
        return nullptr;
    }
    std::unique_ptr<ItemRecord> record = std::move(newRecord_);
    if (details_ == nullptr || details_->DescriptionBlank()) {
        return nullptr;  // freed, and its blocks wiped, here
    }
    return record;
}

}  // namespace cofrix::device
