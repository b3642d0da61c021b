#pragma once

// The device's own small key-value preferences: an INI file beside the local database, held in
// memory, so a write is visible to every read at once.

#include "base/di/provider.h"
#include "exceptions/format_exception.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace brelvo {

// A preference holds a value of another kind than the reader asked for.
class PreferenceTypeException : public FormatException {
public:
    using FormatException::FormatException;
};

class DevicePreferences {
public:
    static inline const QString fileName = QStringLiteral("brelvo-preferences.ini");

    explicit DevicePreferences(const QString& path);
    // The application's file, in the documents directory of the local database.
    static std::unique_ptr<DevicePreferences> open();

    bool contains(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;

    // Each write reaches the file before it returns; a failed one throws.
    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void remove(const QString& key);
    void removeAll(const QStringList& keys);

private:
    void flush();

    mutable QSettings m_settings;
};

inline const Provider<DevicePreferences> devicePreferencesProvider{
    MustOverride{"DevicePreferences must be initialized in main"}};

}  // namespace brelvo
