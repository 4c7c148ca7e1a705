#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace cofrix::desktop {

class Configs;

// Edits the preferences of the settings: hide the secret field by default, lock when
// inactive, the inactivity time, how long a copied value stays on the clipboard and the
// encoding of XML exports. OK writes them into the
// settings object; the caller applies and saves them. Cancel writes nothing.
class OptionForm : public QDialog {
    Q_OBJECT

public:
    // The lock times offered, in minutes, in list order.
    static constexpr std::array<int, 6> kLockMinutes = {1, 2, 3, 5, 10, 20};
    static constexpr std::int32_t kMinute = 60000;

    explicit OptionForm(Configs& configs, QWidget* parent = nullptr);

    [[nodiscard]] QCheckBox* HidePasswordBox() const { return m_hidePwd; }
    [[nodiscard]] QCheckBox* TimedLockBox() const { return m_timedLock; }
    [[nodiscard]] QComboBox* LockTimeList() const { return m_lockTime; }
    // Seconds; 0 shows as "Never".
    [[nodiscard]] QSpinBox* ClipboardTimeBox() const { return m_clipTime; }
    [[nodiscard]] QComboBox* EncodingList() const { return m_encoding; }
    [[nodiscard]] QPushButton* OkButton() const { return m_ok; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_cancel; }

private:
    void OnOk();
    // What OK stores as the lock time.
    [[nodiscard]] std::int32_t ChosenLockTime() const;

    Configs& m_configs;
    QCheckBox* m_hidePwd;
    QCheckBox* m_timedLock;
    QComboBox* m_lockTime;
    QSpinBox* m_clipTime;
    QComboBox* m_encoding;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cofrix::desktop
