#include "platform/DataFileWatcher.h"

#include <QFileInfo>

namespace cofrix::platform {

DataFileWatcher::DataFileWatcher(Clock& clock, std::chrono::milliseconds settle, QObject* parent)
    : QObject(parent), settle_(clock.createTimer()), settleTime_(settle) {
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &DataFileWatcher::OnChange);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &DataFileWatcher::OnChange);
    connect(settle_.get(), &Timer::timeout, this, [this] {
        settle_->stop();
        Rearm();
        emit changed();
    });
}

void DataFileWatcher::Watch(const QString& file) {
    if (!watcher_.files().isEmpty()) {
        watcher_.removePaths(watcher_.files());
    }
    if (!watcher_.directories().isEmpty()) {
        watcher_.removePaths(watcher_.directories());
    }
    settle_->stop();
    file_ = file;
    if (file_.isEmpty()) {
        return;
    }
    watcher_.addPath(QFileInfo(file_).absolutePath());
    Rearm();
}

void DataFileWatcher::OnChange() {
    // Each further change starts the settle time anew.
    settle_->start(settleTime_);
    Rearm();
}

void DataFileWatcher::Rearm() {
    // A file replaced by a rename is a new file: watch it again under its name.
    if (!file_.isEmpty() && QFileInfo::exists(file_) && !watcher_.files().contains(file_)) {
        watcher_.addPath(file_);
    }
}

}  // namespace cofrix::platform
