#pragma once

#include <QSettings>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

// The device's key-value preferences: a per-user INI file, held in memory. Reads are
// synchronous; a write is seen by reads at once and completes once it reached the file.
// A stored value of another type reads as absent.
class DevicePreferences {
public:
    explicit DevicePreferences(const QString& filePath);

    // The per-user file, or the test's.
    static std::shared_ptr<DevicePreferences> open();
    static void setFileOverride(std::optional<QString> filePath);

    std::optional<double> getDouble(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;

    // Throw AppException when the file cannot be written.
    QCoro::Task<void> setDouble(const QString& key, double value);
    QCoro::Task<void> setBool(const QString& key, bool value);
    QCoro::Task<void> setString(const QString& key, const QString& value);
    QCoro::Task<void> remove(const QString& key);

private:
    void flush();
    QSettings m_settings;
};

}  // namespace brelvo
