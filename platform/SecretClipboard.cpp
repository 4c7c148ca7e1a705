#include "desktop/ui/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/Clock.h"

namespace cofrix::desktop {

SecretClipboard::SecretClipboard(platform::Clock& clock, QObject* parent)
    : QObject(parent), timer_(clock.createTimer()) {
    connect(timer_.get(), &platform::Timer::timeout, this, &SecretClipboard::Clear);
}

SecretClipboard::~SecretClipboard() {
    Clear();
}

void SecretClipboard::SetClearDelay(std::int32_t milliseconds) {
    delay_ = milliseconds > 0 ? milliseconds : 0;
}

void SecretClipboard::Put(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(kHintFormat), QByteArray(kHintSecret));
    QGuiApplication::clipboard()->setMimeData(data);
    put_ = text;
    timer_->stop();
    if (delay_ > 0) {
        timer_->start(std::chrono::milliseconds(delay_));
    }
}

void SecretClipboard::Clear() {
    timer_->stop();
    if (Holds()) {
        QGuiApplication::clipboard()->clear();
    }
    put_.clear();
}

bool SecretClipboard::Holds() const {
    if (put_.isEmpty() || QGuiApplication::instance() == nullptr) {
        return false;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasFormat(QString::fromLatin1(kHintFormat)) &&
           data->text() == put_;
}

}  // namespace cofrix::desktop
