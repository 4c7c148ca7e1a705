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
    : boxes_(boxes), owner_(owner), onCorrupt_(std::move(onCorrupt)) {}

void StoreMessages::ShowStoreError(const std::string& text, Severity severity) {
    boxes_.show(Owner(owner_), AppRes::Caption(), QString::fromStdString(text),
                severity == Severity::Warning ? QMessageBox::Warning : QMessageBox::Critical);
}

void StoreMessages::ReportFileCorrupt() {
    boxes_.show(Owner(owner_), AppRes::Caption(), AppRes::Text(u"FileCorrupt"),
                QMessageBox::Critical);
    onCorrupt_();
}

}  // namespace cofrix::desktop
