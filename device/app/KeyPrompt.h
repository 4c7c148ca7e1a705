#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "vault/VaultKey.h"

class QWidget;

namespace cofrix::device {

class UnlockDlg;

// Asks with prompt until a typed password opens what request() (asked before each try)
// describes, at most `attempts` times; the check runs off the interface thread. Each failure
// is told through `tell`. The keys, or null when the user cancelled or every try failed.
[[nodiscard]] std::unique_ptr<VaultKey> AskForKey(UnlockDlg& prompt, QWidget* owner, int attempts,
                                                  const std::function<KeyRequest()>& request,
                                                  const std::function<void(const QString&)>& tell);

}  // namespace cofrix::device
