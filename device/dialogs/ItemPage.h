#pragma once

#include <QWidget>

#include <cstddef>
#include <cstdint>

class QLineEdit;

namespace cofrix {
struct ItemRecord;
}  // namespace cofrix

namespace cofrix::device {

class DeviceStore;

// One page of the item editor. Its controls are built the first time the page is shown; a
// page never shown is never built and takes no part in applying.
class ItemPage : public QWidget {
    Q_OBJECT

public:
    ItemPage(ItemRecord& record, DeviceStore& store, bool isNew, QWidget* parent);

    [[nodiscard]] bool IsCreated() const { return m_created; }
    // Builds and fills the controls once; later calls do nothing.
    void Create();

    // The page is shown, is left, and the editor is confirmed.
    virtual void OnSetActive() {}
    virtual void OnKillActive() {}
    virtual void OnApply() = 0;

protected:
    virtual void OnCreate() = 0;

    ItemRecord& Record() { return m_record; }
    [[nodiscard]] const ItemRecord& Record() const { return m_record; }
    [[nodiscard]] const DeviceStore& Store() const { return m_store; }
    [[nodiscard]] bool IsNew() const { return m_isNew; }

    // A field's text, decrypted.
    QString Decrypt(const std::uint8_t* block, std::size_t size) const;
    // Puts the whole text into the block, encrypted.
    void Encrypt(const QString& text, std::uint8_t* block, std::size_t size) const;

    // A single-line box of at most maxLength characters, named after its control number.
    QLineEdit* MakeBox(int id, int maxLength);

private:
    ItemRecord& m_record;
    DeviceStore& m_store;
    bool m_isNew;
    bool m_created = false;
};

}  // namespace cofrix::device
