#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

#include "platform/Clock.h"

namespace cofrix::platform {

// Watches a data file that other programs and sync services replace (a new file renamed over
// it), and tells once a change has settled: no further change for the settle time.
class DataFileWatcher : public QObject {
    Q_OBJECT

public:
    explicit DataFileWatcher(Clock& clock,
                             std::chrono::milliseconds settle = std::chrono::seconds(1),
                             QObject* parent = nullptr);

    // Watches the file and its folder; an empty path stops watching.
    void Watch(const QString& file);
    [[nodiscard]] const QString& File() const { return m_file; }

signals:
    void changed();

private:
    void OnChange();
    void Rearm();

    QFileSystemWatcher m_watcher;
    std::unique_ptr<Timer> m_settle;
    std::chrono::milliseconds m_settleTime;
    QString m_file;
};

}  // namespace cofrix::platform
