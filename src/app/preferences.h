// The application's preferences and bookkeeping values: a QSettings file in a
// JSON format of our own that keeps each value's type (bool, integer, string,
// date), so an absent key, a stored false and a stored 0 stay different things.
// No default is registered: each reader applies its own at the moment of reading.
#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace prefs {

// One description per key: its name and what it reads as when absent or of a
// wrong type.
struct BoolKey
{
    const char* name;
    bool defaultValue;
};

struct IntKey
{
    const char* name;
    qint64 defaultValue;
};

struct DateKey
{
    const char* name;
};

struct StringKey
{
    const char* name;
};

inline constexpr IntKey gridSize{"gridSize", 20};
inline constexpr BoolKey magneticEdges{"magneticEdges", true};
inline constexpr BoolKey showInDock{"showInDock", true};
inline constexpr BoolKey showInMenuBar{"showInMenuBar", true};
inline constexpr BoolKey autoUpdateCheck{"autoUpdateCheck", true};
// Read with the plain Boolean reading: absent is false.
inline constexpr BoolKey onTop{"onTop", false};
// The defaults of notes without their own choice; kept below excludes on top.
inline constexpr BoolKey keepBelow{"keepBelow", false};
inline constexpr BoolKey allWorkspaces{"allWorkspaces", false};
inline constexpr BoolKey launchedBefore{"launchedBefore", false};
// Absent or not a date: the distant past.
inline constexpr DateKey lastUpdateCheck{"lastUpdateCheck"};
inline constexpr StringKey skippedVersion{"skippedVersion"};
// This computer's id in the notes' histories: random, never the host name.
inline constexpr StringKey computerId{"computerId"};
inline constexpr BoolKey checkSpelling{"checkSpelling", true};
// A dictionary's language tag ("en_US"); absent: the system's language.
inline constexpr StringKey spellingLanguage{"spellingLanguage"};
// The notes brought from other programs, "<program>:<id>" one a line, so that a
// second import does not bring them twice.
inline constexpr StringKey importedSources{"importedSources"};

// The QSettings format that reads and writes our JSON files. Registered once.
[[nodiscard]] QSettings::Format jsonFormat();

// Where the preferences live: AppConfigLocation + "/settings.json".
[[nodiscard]] QString defaultFile();

} // namespace prefs

class Preferences final
{
public:
    // The file at prefs::defaultFile().
    Preferences();
    explicit Preferences(const QString& file);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    [[nodiscard]] QString fileName() const;

    // A stored Boolean, else the key's default (absent or wrong type).
    [[nodiscard]] bool boolValue(const prefs::BoolKey& key) const;
    // The platform's plain Boolean reading: a Boolean as it is, a nonzero
    // integer is true, a string beginning with Y, y, T, t or a digit 1–9
    // (after spaces) is true; anything else, absence included, is false.
    [[nodiscard]] bool plainBool(const prefs::BoolKey& key) const;
    // A stored integer, else the key's default.
    [[nodiscard]] qint64 intValue(const prefs::IntKey& key) const;
    // A stored date, else absent ("the distant past" to the caller).
    [[nodiscard]] std::optional<QDateTime> dateValue(const prefs::DateKey& key) const;
    [[nodiscard]] std::optional<QString> stringValue(const prefs::StringKey& key) const;
    [[nodiscard]] bool contains(const char* key) const;

    // Each write reaches the file at once, so a kill right after loses nothing.
    void setBool(const prefs::BoolKey& key, bool value);
    void setInt(const prefs::IntKey& key, qint64 value);
    void setDate(const prefs::DateKey& key, const QDateTime& value);
    void setString(const prefs::StringKey& key, const QString& value);
    // For values written from outside (tests, migrations): any QVariant.
    void setRaw(const char* key, const QVariant& value);

private:
    // Only while the real file cannot be used.
    std::unique_ptr<QTemporaryDir> m_fallbackFolder;
    std::unique_ptr<QSettings> m_settings;
};
