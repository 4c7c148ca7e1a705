#include "platform/DataFileWatcher.h"

#include <QFileInfo>

namespace cofrix::platform {

DataFileWatcher::DataFileWatcher(Clock& clock, std::chrono::milliseconds settle, QObject* parent)
    : QObject(parent), m_settle(clock.createTimer()), m_settleTime(settle) {
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &DataFileWatcher::OnChange);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DataFileWatcher::OnChange);
    connect(m_settle.get(), &Timer::timeout, this, [this] {
        m_settle->stop();
        Rearm();
        emit changed();
    });
}

void DataFileWatcher::Watch(const QString& file) {
    if (!m_watcher.files().isEmpty()) {
        m_watcher.removePaths(m_watcher.files());
    }
    if (!m_watcher.directories().isEmpty()) {
        m_watcher.removePaths(m_watcher.directories());
    }
    m_settle->stop();
    m_file = file;
    if (m_file.isEmpty()) {
        return;
    }
    m_watcher.addPath(QFileInfo(m_file).absolutePath());
    Rearm();
}

void DataFileWatcher::OnChange() {
    // Each further change starts the settle time anew.
    m_settle->start(m_settleTime);
    Rearm();
}

void DataFileWatcher::Rearm() {
    // A file replaced by a rename is a new file: watch it again under its name.
    if (!m_file.isEmpty() && QFileInfo::exists(m_file) && !m_watcher.files().contains(m_file)) {
        m_watcher.addPath(m_file);
    }
}

}  // namespace cofrix::platform
