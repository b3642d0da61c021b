/*
 * Keeps typed values as entries of an INI file through QSettings. Each setter changes the value in
 * memory and then calls flush, which writes the file and throws on failure. The getters answer
 * none for a missing key, and those for booleans and numbers throw PreferenceTypeException when
 * the stored text does not parse as their kind.
 */
#include "core/storage/device_preferences.h"

#include "core/storage/local_database.h"
#include "exceptions/app_exception.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace brelvo {

DevicePreferences::DevicePreferences(const QString& path) : m_settings(path, QSettings::IniFormat)
{
    // The file may hold the signed-in user's ids: only this user reads it.
    if (!QFile::exists(path)) {
        // Opening for writing creates an empty file, which gives setPermissions something to act
        // on before the first value is saved.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::unique_ptr<DevicePreferences> DevicePreferences::open()
{
    return std::make_unique<DevicePreferences>(QDir(LocalDatabase::documentsDirectory()).filePath(fileName));
}

bool DevicePreferences::contains(const QString& key) const { return m_settings.contains(key); }

std::optional<QString> DevicePreferences::getString(const QString& key) const
{
    if (!m_settings.contains(key))
        return std::nullopt;
    return m_settings.value(key).toString();
}

std::optional<bool> DevicePreferences::getBool(const QString& key) const
{
    if (!m_settings.contains(key))
        return std::nullopt;
    const QVariant value = m_settings.value(key);
    // A value set during this run is still a bool in memory; one loaded from the INI file comes
    // back as the text "true" or "false", which the lines below compare.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    throw PreferenceTypeException(QStringLiteral("The preference %1 is not a true-or-false value").arg(key));
}

std::optional<qint64> DevicePreferences::getInt(const QString& key) const
{
    if (!m_settings.contains(key))
        return std::nullopt;
    bool ok = false;
    // Reading through text treats a value from the file and one set in this run alike. Text such
    // as "12.5" or "" leaves `ok` false and throws.
    const qint64 number = m_settings.value(key).toString().toLongLong(&ok);
    if (!ok)
        throw PreferenceTypeException(QStringLiteral("The preference %1 is not a whole number").arg(key));
    return number;
}

std::optional<double> DevicePreferences::getDouble(const QString& key) const
{
    if (!m_settings.contains(key))
        return std::nullopt;
    bool ok = false;
    const double number = m_settings.value(key).toString().toDouble(&ok);
    if (!ok)
        throw PreferenceTypeException(QStringLiteral("The preference %1 is not a number").arg(key));
    return number;
}

void DevicePreferences::setString(const QString& key, const QString& value)
{
    m_settings.setValue(key, value);
    flush();
}

void DevicePreferences::setBool(const QString& key, bool value)
{
    m_settings.setValue(key, value);
    flush();
}

void DevicePreferences::setInt(const QString& key, qint64 value)
{
    m_settings.setValue(key, QString::number(value));
    flush();
}

void DevicePreferences::setDouble(const QString& key, double value)
{
    // The shortest text that reads back as the same number.
    m_settings.setValue(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
    flush();
}

void DevicePreferences::remove(const QString& key)
{
    m_settings.remove(key);
    flush();
}

void DevicePreferences::removeAll(const QStringList& keys)
{
    // The keys are removed in memory first and flushed once, so the file is not written separately
    // for each key.
    for (const QString& key : keys)
        m_settings.remove(key);
    flush();
}

void DevicePreferences::flush()
{
    // The change is already in memory when this runs, so after a failed save the getters still see
    // the new value although the caller gets an exception.
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        throw AppException(
            QStringLiteral("The device preferences could not be saved to %1").arg(m_settings.fileName()));
}

}  // namespace brelvo
