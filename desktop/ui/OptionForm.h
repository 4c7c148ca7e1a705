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
    static constexpr int kMostClipboardSeconds = 3600;

    explicit OptionForm(Configs& configs, QWidget* parent = nullptr);

    QCheckBox* HidePasswordBox() const { return hidePwd_; }
    QCheckBox* TimedLockBox() const { return timedLock_; }
    QComboBox* LockTimeList() const { return lockTime_; }
    // Seconds; 0 shows as "Never".
    QSpinBox* ClipboardTimeBox() const { return clipTime_; }
    QComboBox* EncodingList() const { return encoding_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void OnOk();
    // What OK stores as the lock time.
    std::int32_t ChosenLockTime() const;

    Configs& configs_;
    QCheckBox* hidePwd_;
    QCheckBox* timedLock_;
    QComboBox* lockTime_;
    QSpinBox* clipTime_;
    QComboBox* encoding_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace cofrix::desktop
