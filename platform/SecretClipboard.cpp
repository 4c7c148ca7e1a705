/*
 * Puts a marked text on the clipboard and remembers it in m_put, so that Clear, run by the timer,
 * the destructor or a caller, can tell whether the clipboard still holds it.
 */
#include "platform/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/Clock.h"
#include "platform/WipeText.h"

namespace cofrix::platform {

SecretClipboard::SecretClipboard(Clock& clock, QObject* parent)
    : QObject(parent), m_timer(clock.createTimer()) {
    connect(m_timer.get(), &Timer::timeout, this, &SecretClipboard::Clear);
}

SecretClipboard::~SecretClipboard() {
    Clear();
}

void SecretClipboard::SetClearDelay(std::int32_t milliseconds) {
    m_delay = milliseconds > 0 ? milliseconds : 0;
}

void SecretClipboard::Put(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(kHintFormat), QByteArray(kHintSecret));
    QGuiApplication::clipboard()->setMimeData(data);
    // Wiped before the assignment, which would otherwise let go of the previous value unwiped.
    WipeText(m_put);
    m_put = text;
    // With a delay of 0 nothing restarts the timer, and a countdown from the previous copy would
    // remove the new text.
    m_timer->stop();
    if (m_delay > 0) {
        m_timer->start(std::chrono::milliseconds(m_delay));
    }
}

void SecretClipboard::Clear() {
    m_timer->stop();
    // Holds compares with m_put, so the wipe has to come last.
    if (Holds()) {
        QGuiApplication::clipboard()->clear();
    }
    WipeText(m_put);
}

void SecretClipboard::ClearSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A selection owned by another program is left alone.
    if (clipboard->supportsSelection() && clipboard->ownsSelection()) {
        clipboard->clear(QClipboard::Selection);
    }
}

bool SecretClipboard::Holds() const {
    // Without an application object, as late in shutdown, the clipboard cannot be asked.
    if (m_put.isEmpty() || QGuiApplication::instance() == nullptr) {
        return false;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // The same text copied from elsewhere lacks the mark and does not count.
    return data != nullptr && data->hasFormat(QString::fromLatin1(kHintFormat)) &&
           data->text() == m_put;
}

}  // namespace cofrix::platform
