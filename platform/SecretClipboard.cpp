#include "platform/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/Clock.h"
#include "vault/Bytes.h"

namespace cofrix::platform {

namespace {

// data() on a buffer the clipboard still shares would copy it rather than wipe it.
void Wipe(QString& text) {
    if (text.isDetached()) {
        SecureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    text.clear();
}

}  // namespace

SecretClipboard::SecretClipboard(Clock& clock, QObject* parent)
    : QObject(parent), timer_(clock.createTimer()) {
    connect(timer_.get(), &Timer::timeout, this, &SecretClipboard::Clear);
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
    Wipe(put_);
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
    Wipe(put_);
}

bool SecretClipboard::Holds() const {
    if (put_.isEmpty() || QGuiApplication::instance() == nullptr) {
        return false;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasFormat(QString::fromLatin1(kHintFormat)) &&
           data->text() == put_;
}

}  // namespace cofrix::platform
