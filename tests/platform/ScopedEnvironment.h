#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

namespace cofrix::platform::test {

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value.isNull()) {
                qunsetenv(name.c_str());
            } else {
                qputenv(name.c_str(), value);
            }
        }
    }

    // A null value unsets the variable.
    void set(const char* name, const QString& value) {
        if (!saved_.contains(name)) {
            saved_[name] = qgetenv(name);
        }
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value.toLocal8Bit());
        }
    }

private:
    std::map<std::string, QByteArray> saved_;
};

}  // namespace cofrix::platform::test
