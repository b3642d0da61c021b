/*
 * Turns the progress of an account creation into JSON and back, and keeps it both in the
 * notifier's state and in the device preferences. What was stored is loaded when the holder is
 * built; later changes go to the state first and then to the preferences. Stored text that does
 * not hold a usable progress reads as none, so the holder starts empty instead of failing.
 */
#include "features/auth/services/signup_progress.h"

#include "core/storage/device_preferences.h"
#include "utils/log_categories.h"
#include "utils/error_logger.h"

#include <QJsonDocument>

namespace brelvo {

// The account's ids and admin flag lie flat beside the typed names; only the user is nested.
// fromJson reads the same keys, so a key renamed here must be renamed there too.
QJsonObject SignupProgress::toJson() const
{
    return {{"identifier", identifier},
            {"firstName", firstName},
            {"lastName", lastName},
            {"siteName", siteName},
            {"primaryFeature", siteFeatureName(primaryFeature)},
            {"remembered", remembered},
            {"user", account.user.toJson()},
            {"accountId", account.accountId},
            {"siteId", account.siteId},
            {"admin", account.admin},
            {"siteWritten", siteWritten},
            {"productsTried", productsTried}};
}

std::optional<SignupProgress> SignupProgress::fromJson(const QJsonObject& json)
{
    SignupProgress read;
    read.identifier = json.value("identifier").toString();
    read.account.accountId = json.value("accountId").toString();
    read.account.siteId = json.value("siteId").toString();
    // A missing key, a value of another type and an empty string all read as an empty string, so
    // one test covers them: a siteId of "" gives none even when everything else is present.
    if (read.identifier.isEmpty() || read.account.accountId.isEmpty() || read.account.siteId.isEmpty()
        || !json.value("user").isObject())
        return std::nullopt;
    try {
        read.account.user = AppUser::fromJson(json.value("user").toObject());
    } catch (const FormatException&) {
        return std::nullopt;
    }
    read.account.admin = json.value("admin").toBool();
    read.firstName = json.value("firstName").toString();
    read.lastName = json.value("lastName").toString();
    read.siteName = json.value("siteName").toString();
    // From here on a missing value falls back instead of rejecting the whole: an unknown feature
    // becomes pos, a missing flag false.
    read.primaryFeature = siteFeatureFromName(json.value("primaryFeature").toString()).value_or(SiteFeature::pos);
    read.remembered = json.value("remembered").toBool();
    read.siteWritten = json.value("siteWritten").toBool();
    read.productsTried = json.value("productsTried").toBool();
    return read;
}

std::optional<SignupProgress> SignupProgressHolder::build(Ref& ref)
{
    try {
        m_preferences = &ref.read(devicePreferencesProvider);
    } catch (...) {
        // The null pointer tells set() to keep the progress in memory only.
        m_preferences = nullptr;
        return std::nullopt;
    }
    std::optional<QString> stored;
    // A value of another type under the key counts as nothing stored.
    try {
        stored = m_preferences->getString(key);
    } catch (const PreferenceTypeException&) {
    }
    if (!stored)
        return std::nullopt;
    // Text that is not JSON gives an empty object, which fromJson turns down for its missing
    // identifier.
    return SignupProgress::fromJson(QJsonDocument::fromJson(stored->toUtf8()).object());
}

void SignupProgressHolder::set(std::optional<SignupProgress> progress)
{
    // Comes before the write, so watchers see the new progress whatever happens to the
    // preferences.
    setState(progress);
    if (!m_preferences)
        return;
    // Kept for this run even when the file cannot be written; only a restart would lose it then.
    try {
        if (progress)
            m_preferences->setString(key, QString::fromUtf8(QJsonDocument(progress->toJson()).toJson(QJsonDocument::Compact)));
        else
            m_preferences->remove(key);
    } catch (...) {
        qCWarning(lcAuth).noquote() << QStringLiteral("Could not keep the sign-up progress: ") + ErrorLogger::errorText(std::current_exception());
    }
}

std::optional<SignupProgress> SignupProgressHolder::of(const QString& identifier) const
{
    // The comparison is exact, including case, so callers must pass the address in the form it was
    // kept in.
    const std::optional<SignupProgress>& held = state();
    if (!held || held->identifier != identifier)
        return std::nullopt;
    return held;
}

}  // namespace brelvo
