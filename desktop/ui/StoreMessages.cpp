#include "desktop/ui/StoreMessages.h"

#include <QWidget>
#include "desktop/app/AppRes.h"

#include "platform/MessageBoxes.h"

namespace cofrix::desktop {

namespace {

// Before the window is shown its boxes stand on their own.
QWidget* Owner(QWidget* window) {
    return window != nullptr && window->isVisible() ? window : nullptr;
}

}  // namespace

StoreMessages::StoreMessages(platform::MessageBoxPresenter& boxes, QWidget* owner,
                             std::function<void()> onCorrupt)
    : m_boxes(boxes), m_owner(owner), m_onCorrupt(std::move(onCorrupt)) {}

void StoreMessages::ShowStoreError(const std::string& text, Severity severity) {
    m_boxes.show(Owner(m_owner), AppRes::Caption(), QString::fromStdString(text),
                 severity == Severity::Warning ? QMessageBox::Warning : QMessageBox::Critical);
}

void StoreMessages::ReportFileCorrupt() {
    m_boxes.show(Owner(m_owner), AppRes::Caption(), AppRes::Text(u"FileCorrupt"),
                 QMessageBox::Critical);
    m_onCorrupt();
}

}  // namespace cofrix::desktop
