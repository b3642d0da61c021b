/*
 * Reads and writes typed preferences through one QSettings object in INI format. Getters turn a
 * missing or unconvertible value into nullopt, while each change goes through flush(), which
 * throws if the file could not be written. The setters never suspend, so the write has been tried
 * by the time their task is returned.
 */
#include "core/device_preferences.h"

#include "exceptions/app_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace brelvo {

namespace {
// Read by open() alone, so an object already made keeps its own path when this changes.
std::optional<QString> g_fileOverride;
}

DevicePreferences::DevicePreferences(const QString& filePath) : m_settings(filePath, QSettings::IniFormat) {}

std::shared_ptr<DevicePreferences> DevicePreferences::open()
{
    const QString file = g_fileOverride
                             ? *g_fileOverride
                             : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                   + QStringLiteral("/brelvo/device_preferences.ini");
    return std::make_shared<DevicePreferences>(file);
}

void DevicePreferences::setFileOverride(std::optional<QString> filePath)
{
    g_fileOverride = std::move(filePath);
}

std::optional<double> DevicePreferences::getDouble(const QString& key) const
{
    bool ok = false;
    const double value = m_settings.value(key).toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<bool> DevicePreferences::getBool(const QString& key) const
{
    // The INI file keeps text; only the two words a bool is written as count.
    const QString text = m_settings.value(key).toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<QString> DevicePreferences::getString(const QString& key) const
{
    // isValid() tells a missing key from a stored empty text, which comes back as an empty string.
    const QVariant value = m_settings.value(key);
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

QCoro::Task<void> DevicePreferences::setDouble(const QString& key, double value)
{
    m_settings.setValue(key, value);
    flush();
    co_return;
}

QCoro::Task<void> DevicePreferences::setBool(const QString& key, bool value)
{
    m_settings.setValue(key, value);
    flush();
    co_return;
}

QCoro::Task<void> DevicePreferences::setString(const QString& key, const QString& value)
{
    m_settings.setValue(key, value);
    flush();
    co_return;
}

QCoro::Task<void> DevicePreferences::remove(const QString& key)
{
    m_settings.remove(key);
    flush();
    co_return;
}

void DevicePreferences::flush()
{
    QDir().mkpath(QFileInfo(m_settings.fileName()).absolutePath());
    // status() is asked after sync() has tried the write; the exception then reaches whoever
    // awaits the setter's task.
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        throw AppException(QStringLiteral("The device preferences could not be saved."));
}

}  // namespace brelvo
