#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>

class QSettings;

namespace cofrix::platform {

// The outcome of reading one value. A value of the other kind is reported as WrongType and
// never converted: a text "1" is not the number 1.
enum class ValueStatus { Ok, Missing, WrongType };

template <typename T>
struct RegistryValue {
    ValueStatus status = ValueStatus::Missing;
    T value{};

    [[nodiscard]] bool ok() const { return status == ValueStatus::Ok; }
    [[nodiscard]] T valueOr(T fallback) const { return ok() ? value : fallback; }
};

class Registry;

// One open key of a hive, named by its full path ("Software\Cofrix"). Keys and value names
// are case-sensitive. A key is a handle into its Registry, which must outlive it.
class RegistryKey {
public:
    [[nodiscard]] const QString& path() const { return m_path; }

    [[nodiscard]] RegistryValue<quint32> readNumber(const QString& name) const;
    [[nodiscard]] RegistryValue<QString> readText(const QString& name) const;

    // False only for an empty name; write errors show at Registry::flush().
    bool writeNumber(const QString& name, quint32 value);
    bool writeText(const QString& name, const QString& value);

    // True when the value existed.
    bool deleteValue(const QString& name);

    // The names of the direct subkeys in enumeration order: the order in which they were
    // created, kept in the hive so it survives reopening.
    [[nodiscard]] QStringList subkeyNames() const;

private:
    friend class Registry;
    RegistryKey(QSettings* settings, QString path, QString group);

    [[nodiscard]] QString entry(const QString& name) const;

    QSettings* m_settings;
    QString m_path;
    QString m_group;
};

// A settings hive standing in for the current user's registry: a tree of keys holding typed
// values (32-bit numbers and texts), kept in one INI file.
//
// Every key is one INI section named after its full path; each value is stored with its kind
// ("dword:0000ea60", "sz:text"), so a text that looks like a number stays a text; each key
// lists its subkeys in creation order in a ".subkeys" entry, as the INI file itself keeps
// sections in no useful order.
class Registry {
public:
    // The hive in filePath; the file and its folder are created by the first flush that has
    // something to write. Pending changes are also written when the Registry is destroyed.
    explicit Registry(const QString& filePath);
    ~Registry();
    Registry(Registry&&) noexcept;
    Registry& operator=(Registry&&) noexcept;

    [[nodiscard]] QString filePath() const;

    // Paths are key names joined by backslashes, without a leading or trailing backslash.
    // Fails when a key on the way is missing or the path is malformed.
    [[nodiscard]] std::optional<RegistryKey> openKey(const QString& path);
    // Creates every missing key on the way; fails only for a malformed path.
    [[nodiscard]] std::optional<RegistryKey> createKey(const QString& path);

    // Writes pending changes to the file; false when the file cannot be written.
    [[nodiscard]] bool flush();

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace cofrix::platform
