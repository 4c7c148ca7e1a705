#include "device/app/KeyPrompt.h"

#include "device/dialogs/UnlockDlg.h"
#include "device/shell/DeviceStrings.h"
#include "vault/Envelope.h"

namespace cofrix::device {

QString KeyFailureText(std::error_code error) {
    if (!error || error == EnvelopeError::WrongPassword) {
        return LoadDeviceString(ids::kWrongPassword);
    }
    if (error == EnvelopeError::CryptoUnavailable) {
        return LoadDeviceString(ids::kCryptoUnavailable);
    }
    QString text = QString::fromStdString(error.message());
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text + u'.';
}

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
        tell(KeyFailureText(prompt.KeyError()));
    }
    return nullptr;
}

}  // namespace cofrix::device
