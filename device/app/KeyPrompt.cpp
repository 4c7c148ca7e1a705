/*
 * Repeats the unlock dialog until it yields a key, the user cancels or the tries run out; with no
 * tries allowed the dialog is never shown.
 */
#include "device/app/KeyPrompt.h"

#include "device/dialogs/PasswordDialogParts.h"
#include "device/dialogs/UnlockDlg.h"

namespace cofrix::device {

std::unique_ptr<VaultKey> AskForKey(UnlockDlg& prompt, QWidget* owner, int attempts,
                                    const std::function<KeyRequest()>& request,
                                    const std::function<void(const QString&)>& tell) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        prompt.SetRequest(request());
        if (prompt.exec(owner) != QDialog::Accepted) {
            return nullptr;
        }
        if (std::unique_ptr<VaultKey> key = prompt.TakeKey()) {
            return key;
        }
        // An accepted dialog without a key means that the check failed. The last failure is told
        // too, before null is returned.
        tell(KeyFailureText(prompt.KeyError()));
    }
    return nullptr;
}

}  // namespace cofrix::device
