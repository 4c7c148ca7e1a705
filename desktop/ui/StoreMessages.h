#pragma once

#include <functional>
#include <string>

#include <QString>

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

    void ReportFileProblem(const FileProblem& problem) override;
    void ReportFileCorrupt() override;
    // Kept, not shown: the window knows what follows a failed load and says it with the cause.
    void ReportLoadFailure(const std::string& cause) override;
    [[nodiscard]] std::string TakeLoadFailure();

private:
    platform::MessageBoxPresenter& m_boxes;
    QWidget* m_owner;
    std::function<void()> m_onCorrupt;
    std::string m_loadFailure;
};

// What a failed load tells: the file, the cause, and what comes next. With a backup to offer
// the question about it follows; without one the vault opens read only.
QString FailedLoadText(const QString& file, const QString& cause, const QString& backupToOffer);

}  // namespace cofrix::desktop
