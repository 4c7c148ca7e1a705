/*
 * Maps a tree of keys with typed values onto the flat sections of one QSettings file. Registry
 * walks a path name by name, checking or extending the subkey list of each parent, and hands out a
 * RegistryKey holding the escaped path as its section and a plain pointer to the shared QSettings.
 * The key then escapes value names and tags values with their kind. Changes stay in QSettings
 * until it syncs, by itself or through flush.
 */
#include "platform/Registry.h"

#include <QSettings>

namespace cofrix::platform {

namespace {

constexpr QChar kPathSeparator = u'\\';
const QString kSubkeysEntry = QStringLiteral(".subkeys");
const QString kNumberTag = QStringLiteral("dword:");
const QString kTextTag = QStringLiteral("sz:");
constexpr int kNumberDigits = 8;

// QSettings splits names at '/'; escaping it and '%' keeps every name distinct, and escaping
// a leading '.' keeps every name apart from the hive's own ".subkeys" entries.
QString EscapeName(const QString& name) {
    QString escaped;
    escaped.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'%' || c == u'/' || (i == 0 && c == u'.')) {
            // "a/b" becomes "a%2Fb" and ".x" becomes "%2Ex", while the dot in "a.b" stays.
            // Backslashes pass through, so a whole path can be escaped in one call.
            escaped += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// An empty path, a leading or trailing backslash and a doubled one all leave an empty name in the
// split, which makes the path malformed.
std::optional<QStringList> SplitPath(const QString& path) {
    const QStringList names = path.split(kPathSeparator);
    for (const QString& name : names) {
        if (name.isEmpty()) {
            return std::nullopt;
        }
    }
    return names;
}

// Top-level keys have no parent section, so their list is an entry outside any group.
QString SubkeysEntryOf(const QString& group) {
    return group.isEmpty() ? kSubkeysEntry : group + u'/' + kSubkeysEntry;
}

QStringList ReadSubkeys(const QSettings& settings, const QString& group) {
    const QString joined = settings.value(SubkeysEntryOf(group)).toString();
    // Splitting an empty text would give one empty name instead of no names.
    return joined.isEmpty() ? QStringList{} : joined.split(kPathSeparator);
}

struct StoredValue {
    enum class Kind { Number, Text, Unreadable } kind = Kind::Unreadable;
    quint32 number = 0;
    QString text;
};

StoredValue Decode(const QVariant& stored) {
    // QSettings reads an unquoted value with commas, as a hand edit may leave, as a list and not
    // as a string.
    if (stored.typeId() != QMetaType::QString) {
        return {};
    }
    const QString raw = stored.toString();
    // Only the first tag counts: "sz:dword:00000001" is the text "dword:00000001".
    if (raw.startsWith(kTextTag)) {
        return {StoredValue::Kind::Text, 0, raw.mid(kTextTag.size())};
    }
    // The width must match exactly, so "dword:1" is unreadable; eight hex digits cannot overflow
    // 32 bits.
    if (raw.startsWith(kNumberTag) && raw.size() == kNumberTag.size() + kNumberDigits) {
        bool ok = false;
        const quint32 number = raw.mid(kNumberTag.size()).toUInt(&ok, 16);
        if (ok) {
            return {StoredValue::Kind::Number, number, {}};
        }
    }
    return {};
}

}  // namespace

RegistryKey::RegistryKey(QSettings* settings, QString path, QString group)
    : m_settings(settings), m_path(std::move(path)), m_group(std::move(group)) {}

// After escaping, the only slash is the one between section and name. A value called ".subkeys"
// turns into "%2Esubkeys" and cannot overwrite the subkey list. Callers reject empty names first.
QString RegistryKey::entry(const QString& name) const {
    return m_group + u'/' + EscapeName(name);
}

RegistryValue<quint32> RegistryKey::readNumber(const QString& name) const {
    if (name.isEmpty() || !m_settings->contains(entry(name))) {
        return {ValueStatus::Missing, 0};
    }
    const StoredValue stored = Decode(m_settings->value(entry(name)));
    // An entry that cannot be decoded at all is reported as WrongType too.
    if (stored.kind != StoredValue::Kind::Number) {
        return {ValueStatus::WrongType, 0};
    }
    return {ValueStatus::Ok, stored.number};
}

RegistryValue<QString> RegistryKey::readText(const QString& name) const {
    if (name.isEmpty() || !m_settings->contains(entry(name))) {
        return {ValueStatus::Missing, {}};
    }
    const StoredValue stored = Decode(m_settings->value(entry(name)));
    if (stored.kind != StoredValue::Kind::Text) {
        return {ValueStatus::WrongType, {}};
    }
    return {ValueStatus::Ok, stored.text};
}

bool RegistryKey::writeNumber(const QString& name, quint32 value) {
    if (name.isEmpty()) {
        return false;
    }
    // Padded to the width Decode insists on: 60000 is written as "dword:0000ea60".
    m_settings->setValue(
        entry(name), kNumberTag + QString::number(value, 16).rightJustified(kNumberDigits, u'0'));
    return true;
}

bool RegistryKey::writeText(const QString& name, const QString& value) {
    if (name.isEmpty()) {
        return false;
    }
    m_settings->setValue(entry(name), kTextTag + value);
    return true;
}

bool RegistryKey::deleteValue(const QString& name) {
    if (name.isEmpty() || !m_settings->contains(entry(name))) {
        return false;
    }
    // Safe: sections are never nested, so no other entry lives below this one.
    m_settings->remove(entry(name));
    return true;
}

QStringList RegistryKey::subkeyNames() const {
    return ReadSubkeys(*m_settings, m_group);
}

Registry::Registry(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

// Defined here because unique_ptr needs the complete QSettings type to delete it.
Registry::~Registry() = default;
// The QSettings keeps its address in a move, so keys opened earlier stay usable while the new
// owner lives.
Registry::Registry(Registry&&) noexcept = default;
// Assignment destroys the QSettings this Registry held before; keys opened from that one must not
// be used again.
Registry& Registry::operator=(Registry&&) noexcept = default;

QString Registry::filePath() const {
    return m_settings->fileName();
}

std::optional<RegistryKey> Registry::openKey(const QString& path) {
    const std::optional<QStringList> names = SplitPath(path);
    if (!names) {
        return std::nullopt;
    }
    QString parentPath;
    for (const QString& name : *names) {
        // A key exists when its parent lists it, whether or not it has a section of its own. For
        // "A\B" the top list must contain A, then the list in section A must contain B.
        if (!ReadSubkeys(*m_settings, EscapeName(parentPath)).contains(name)) {
            return std::nullopt;
        }
        parentPath = parentPath.isEmpty() ? name : parentPath + kPathSeparator + name;
    }
    return RegistryKey(m_settings.get(), path, EscapeName(path));
}

std::optional<RegistryKey> Registry::createKey(const QString& path) {
    // Checked as a whole before the loop, so a malformed path creates none of its keys.
    const std::optional<QStringList> names = SplitPath(path);
    if (!names) {
        return std::nullopt;
    }
    QString parentPath;
    for (const QString& name : *names) {
        const QString parentGroup = EscapeName(parentPath);
        QStringList siblings = ReadSubkeys(*m_settings, parentGroup);
        // Only a new name is appended, which keeps creation order and makes creating an existing
        // key harmless to the list.
        if (!siblings.contains(name)) {
            siblings.append(name);
            m_settings->setValue(SubkeysEntryOf(parentGroup), siblings.join(kPathSeparator));
        }
        parentPath = parentPath.isEmpty() ? name : parentPath + kPathSeparator + name;
    }
    return RegistryKey(m_settings.get(), path, EscapeName(path));
}

bool Registry::flush() {
    // sync also takes in changes another process made to the file, and a file it cannot parse
    // gives an error status as well.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

}  // namespace cofrix::platform
