#pragma once

#include <functional>

#include "vault/DataStore.h"

class QWidget;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::desktop {

// Shows the store's failures in message boxes owned by the main window.
class StoreMessages final : public StoreErrorSink {
public:
    // onCorrupt ends the program after the "FileCorrupt" message.
    StoreMessages(platform::MessageBoxPresenter& boxes, QWidget* owner,
                  std::function<void()> onCorrupt);

    void ShowStoreError(const std::string& text, Severity severity) override;
    void ReportFileCorrupt() override;

private:
    platform::MessageBoxPresenter& m_boxes;
    QWidget* m_owner;
    std::function<void()> m_onCorrupt;
};

}  // namespace cofrix::desktop
