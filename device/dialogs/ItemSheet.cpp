/*
 * Hosts three editor pages in a tab widget and drives them through one cycle: create on first
 * showing, activate, deactivate, apply. The pages share one record by reference, either the
 * caller's or one the sheet owns for a new item. SetItem must run before the dialog opens, since
 * it makes the pages that opening activates. Switching tabs deactivates the old page before the
 * new one is shown, and confirming deactivates the current page before the built ones write to the
 * record. A new item is then collected with TakeNewItem.
 */
#include "device/dialogs/ItemSheet.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "device/dialogs/ItemDetailsPage.h"
#include "device/dialogs/ItemGeneralPage.h"
#include "device/dialogs/ItemMorePage.h"
#include "device/shell/DeviceStrings.h"
#include "device/shell/TouchMetrics.h"
#include "device/store/ItemRecord.h"

namespace cofrix::device {

namespace {

// Tabs as tall as a finger needs.
class FingerTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    [[nodiscard]] QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(std::max(size.height(), TargetHeight(fontMetrics())));
        return size;
    }
};

class FingerTabWidget : public QTabWidget {
public:
    // Qt wants a replacement tab bar set before the first tab is added, hence here in the
    // constructor.
    explicit FingerTabWidget(QWidget* parent) : QTabWidget(parent) {
        setTabBar(new FingerTabBar(this));
    }
};

}  // namespace

ItemSheet::ItemSheet() : DeviceDialog(LoadDeviceString(ids::kAppName), false) {
    setObjectName(QStringLiteral("ItemSheet"));
    m_tabs = new FingerTabWidget(Body());
    m_tabs->setObjectName(QStringLiteral("pages"));
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &ItemSheet::OnTabChanged);
}

ItemSheet::~ItemSheet() = default;

// The pages keep a reference to the record, so an existing one must outlive the sheet's use of it.
// Each call adds three more tabs; call it once per sheet.
void ItemSheet::SetItem(const ImageList& images, DeviceStore& store, ItemRecord* record,
                        QDate today) {
    const bool isNew = record == nullptr;
    if (isNew) {
        m_newRecord = std::make_unique<ItemRecord>();
        record = m_newRecord.get();
    }
    // The first addTab makes that tab current and emits currentChanged. Blocked here, the signal
    // cannot build a page before OnInitDialog does.
    const QSignalBlocker quiet(m_tabs);
    m_details = new ItemDetailsPage(*record, store, isNew, images, m_tabs);
    m_more = new ItemMorePage(*record, store, isNew, today, m_tabs);
    m_general = new ItemGeneralPage(*record, store, isNew, m_tabs);
    m_tabs->addTab(m_details, QStringLiteral("Details"));
    m_tabs->addTab(m_more, QStringLiteral("More"));
    m_tabs->addTab(m_general, QStringLiteral("General"));
    m_tabs->setCurrentIndex(0);
}

ItemPage* ItemSheet::PageAt(int index) const {
    switch (index) {
        case 0:
            return m_details;
        case 1:
            return m_more;
        case 2:
            return m_general;
        default:
            return nullptr;
    }
}

void ItemSheet::OnInitDialog() {
    // With -1, PageAt returns null, so the first activation deactivates nothing.
    m_activeTab = -1;
    OnTabChanged(m_tabs->currentIndex());
}

// The order matters: the page being left may store values that the next one reads, as the More
// page reads the record's type for its captions.
void ItemSheet::OnTabChanged(int index) {
    if (ItemPage* leaving = PageAt(m_activeTab)) {
        leaving->OnKillActive();
    }
    m_activeTab = index;
    if (ItemPage* page = PageAt(index)) {
        page->Create();
        page->OnSetActive();
    }
}

bool ItemSheet::OnOK() {
    // Confirming changes no tab, so the page in view has not had its OnKillActive yet.
    if (ItemPage* current = PageAt(m_activeTab)) {
        current->OnKillActive();
    }
    // In page order, so a More page that was shown writes Info3 to Info7 after Details.
    for (ItemPage* page : {static_cast<ItemPage*>(m_details), static_cast<ItemPage*>(m_more),
                           static_cast<ItemPage*>(m_general)}) {
        // An unbuilt page has null controls; skipping it also leaves its fields in the record as
        // they were.
        if (page != nullptr && page->IsCreated()) {
            page->OnApply();
        }
    }
    return true;
}

QString ItemSheet::HelpTopic() const {
    return QStringLiteral("Cofrix.htm#addnew");
}

// Ownership leaves the sheet whatever the outcome, so a second call returns null and IsNew turns
// false. The pages still refer to the record, so do not show the sheet again after a discarded
// one.
std::unique_ptr<ItemRecord> ItemSheet::TakeNewItem() {
    if (!m_newRecord) {
        return nullptr;
    }
    std::unique_ptr<ItemRecord> record = std::move(m_newRecord);
    if (m_details == nullptr || m_details->DescriptionBlank()) {
        return nullptr;  // freed, and its blocks wiped, here
    }
    return record;
}

}  // namespace cofrix::device
