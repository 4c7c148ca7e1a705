#pragma once

// What the window benchmarks share: the clock, the password, and a hand for the next modal.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <utility>

#include "bench/BenchVault.h"
#include "desktop/app/Configs.h"
#include "device/shell/DeviceSettings.h"

namespace cofrix::bench {

using Moment = std::chrono::steady_clock::time_point;

inline Moment Now() {
    return std::chrono::steady_clock::now();
}

inline double Seconds(Moment from, Moment to) {
    return std::chrono::duration<double>(to - from).count();
}

inline const QString& Password() {
    static const QString password = QString::fromUtf16(kPassword);
    return password;
}

// The person measured keeps the old format and said so once: the protection offer, a modal
// dialog after the unlock, is not part of what is measured. Both programs know a file by its
// absolute path.
inline QString OfferKey(const std::filesystem::path& file) {
    return QString::fromStdU16String(
        std::filesystem::absolute(file).lexically_normal().u16string());
}

inline void DeclineOffer(desktop::Configs& configs, const std::filesystem::path& file) {
    if (!configs.DeclineProtectOffer(OfferKey(file))) {
        throw std::runtime_error("the benchmark's settings could not be written");
    }
}

inline void DeclineOffer(device::DeviceSettings& settings, const std::filesystem::path& file) {
    settings.noProtectOffer.append(OfferKey(file));
}

// Answers the next modal dialog as soon as it is up, noting when that was.
class NextModal {
public:
    explicit NextModal(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(0);
    }
    [[nodiscard]] bool Answered() const { return answered_; }
    [[nodiscard]] Moment Seen() const { return seen_; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        seen_ = Now();
        timer_.stop();
        answered_ = true;
        answer_(modal);
    }

    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    Moment seen_{};
    bool answered_ = false;
};

}  // namespace cofrix::bench
