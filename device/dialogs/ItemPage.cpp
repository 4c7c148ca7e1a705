#include "device/dialogs/ItemPage.h"

#include <QLineEdit>

#include <string_view>

#include "device/dialogs/SecretText.h"
#include "device/shell/DeviceFonts.h"
#include "device/store/DeviceStore.h"
#include "platform/TextLimits.h"

namespace cofrix::device {

ItemPage::ItemPage(ItemRecord& record, DeviceStore& store, bool isNew, QWidget* parent)
    : QWidget(parent), m_record(record), m_store(store), m_isNew(isNew) {}

void ItemPage::Create() {
    if (m_created) {
        return;
    }
    m_created = true;
    OnCreate();
    SetDialogFont(this);
}

QString ItemPage::Decrypt(const std::uint8_t* block, std::size_t size) const {
    return DecryptText(m_store, block, size);
}

void ItemPage::Encrypt(const QString& text, std::uint8_t* block, std::size_t size) const {
    // Read in place: no copy of the text to wipe.
    const std::u16string_view plain(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(text.size()));
    // The boxes hold no more than a block, and an open vault has its key.
    (void)m_store.EncryptString(plain, size, block);
}

QLineEdit* ItemPage::MakeBox(int id, int maxLength) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("box%1").arg(id));
    platform::LimitText(box, maxLength);
    // What is typed here stays out of the platform's input prediction and history.
    box->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    return box;
}

}  // namespace cofrix::device
