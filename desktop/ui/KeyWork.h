#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "vault/VaultKey.h"

class QLabel;
class QWidget;

namespace cofrix::desktop {

// A key derivation run off the interface thread for a dialog that shows it is working: its
// status line says so, the given controls are disabled and the cursor waits, while the
// windows keep painting. Everything is put back when it ends.
class KeyWork {
public:
    // The status line keeps its room while hidden, so the dialog does not jump when it shows.
    KeyWork(QLabel& status, std::vector<QWidget*> controls);

    [[nodiscard]] bool IsRunning() const { return m_running; }

    // Runs `derive` (which must not touch widgets) and returns its keys. A call while one
    // runs returns null at once: a second OK never starts a second derivation.
    std::unique_ptr<VaultKey> Run(const QString& text,
                                  const std::function<std::unique_ptr<VaultKey>()>& derive);

private:
    QLabel& m_status;
    std::vector<QWidget*> m_controls;
    bool m_running = false;
};

}  // namespace cofrix::desktop
