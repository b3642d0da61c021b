/*
 * Reads named settings out of the JSON map that comes with the current session, afresh on each
 * call, so the answers follow whatever session the provider holds. string() is the common gate: a
 * value that is not a string, or is empty, counts as missing. The getters differ in how they treat
 * a gap: fact() asks the provider to fill it and throws, optional() returns an empty string, and
 * others fall back to a built-in value.
 */
#include "app_config.h"

#include "core/session/aws_credential_provider.h"

#include <QJsonArray>

namespace brelvo {

// The base class is built before the members, so the message has taken its copy of the key by the
// time the key is moved into m_key.
AppConfigMissingException::AppConfigMissingException(QString key)
    : AppException(QStringLiteral("AppConfigMissingException: network is unreachable, the sign-in service has not "
                                  "sent \"%1\" yet")
                       .arg(key)),
      m_key(std::move(key))
{
}

std::optional<QJsonObject> AppConfig::settings() const
{
    if (!m_credentials || !m_credentials->session())
        return std::nullopt;
    return m_credentials->session()->settings;
}

std::optional<QString> AppConfig::string(const QString& key) const
{
    const std::optional<QJsonObject> map = settings();
    if (!map)
        return std::nullopt;
    const QJsonValue value = map->value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

void AppConfig::askForFacts() const
{
    if (m_credentials)
        m_credentials->fillMissingSettings();
}

// Asks for the settings before it throws, so a later call may succeed; this call fails either way.
QString AppConfig::fact(const QString& key) const
{
    if (std::optional<QString> value = string(key))
        return *value;
    askForFacts();
    throw AppConfigMissingException(key);
}

// Once the session has its dataTable, a missing key gives an empty string at once and asks for
// nothing, so a setting the service leaves out does not cause a request on each call.
QString AppConfig::optional(const QString& key) const
{
    if (std::optional<QString> value = string(key))
        return *value;
    // Only a map that is missing altogether is worth asking for again.
    if (!hasFacts())
        askForFacts();
    return {};
}

// One key stands for the whole map: a session with settings but no usable dataTable counts as
// having no facts.
bool AppConfig::hasFacts() const
{
    return string(QStringLiteral("dataTable")).has_value();
}

QString AppConfig::region() const
{
    return string(QStringLiteral("region")).value_or(QStringLiteral("ap-southeast-2"));
}

QString AppConfig::dataTable() const { return fact(QStringLiteral("dataTable")); }
QString AppConfig::auditTable() const { return fact(QStringLiteral("auditTable")); }
QString AppConfig::productMediaBucket() const { return fact(QStringLiteral("productMediaBucket")); }
QString AppConfig::foodSafetyMediaBucket() const { return fact(QStringLiteral("foodSafetyMediaBucket")); }
QString AppConfig::siteBackupsBucket() const { return fact(QStringLiteral("siteBackupsBucket")); }
QString AppConfig::voiceSamplesBucket() const { return fact(QStringLiteral("voiceSamplesBucket")); }
QString AppConfig::mailFrom() const { return fact(QStringLiteral("mailFrom")); }
QString AppConfig::partnerApiUrl() const { return fact(QStringLiteral("partnerApiUrl")); }

QString AppConfig::advisorUrl() const { return optional(QStringLiteral("advisorUrl")); }
QString AppConfig::dsqlProxyUrl() const { return optional(QStringLiteral("dsqlProxyUrl")); }
QString AppConfig::payApiUrl() const { return optional(QStringLiteral("payApiUrl")); }
QString AppConfig::stripeClientId() const { return optional(QStringLiteral("stripeClientId")); }
QString AppConfig::aiApiUrl() const { return optional(QStringLiteral("aiApiUrl")); }
QString AppConfig::aiLogTable() const { return optional(QStringLiteral("aiLogTable")); }
QString AppConfig::aiLogBucket() const { return optional(QStringLiteral("aiLogBucket")); }
QString AppConfig::monitoringSupportEmail() const { return optional(QStringLiteral("monitoringSupportEmail")); }
QString AppConfig::monitoringSalesEmail() const { return optional(QStringLiteral("monitoringSalesEmail")); }

QString AppConfig::bedrockModelId() const
{
    return string(QStringLiteral("bedrockModelId")).value_or(QStringLiteral("au.anthropic.claude-sonnet-4-6"));
}

// Needs both parts: aiRoute "gateway" without an aiApiUrl gives false. The address is looked up
// only when the route matches, since aiApiUrl() may ask the provider for settings.
bool AppConfig::aiViaGateway() const
{
    return string(QStringLiteral("aiRoute")) == QStringLiteral("gateway") && !aiApiUrl().isEmpty();
}

// Wider than aiViaGateway(): aiRoute "gateway" without an address still counts, and so does an
// aiModels object, even an empty one. The default in bedrockModelId() does not count, because the
// map is read directly.
bool AppConfig::aiSetUp() const
{
    const std::optional<QJsonObject> map = settings();
    const auto named = [&map](const char* key) {
        const QJsonValue value = map ? map->value(QLatin1String(key)) : QJsonValue();
        return value.isObject() || (value.isString() && !value.toString().isEmpty());
    };
    return aiViaGateway() || named("aiRoute") || named("bedrockModelId") || named("aiModels");
}

QString AppConfig::sttProvider() const
{
    return string(QStringLiteral("sttProvider")) == QStringLiteral("whisper") ? QStringLiteral("whisper")
                                                                             : QStringLiteral("transcribe");
}

// The default differs from sttProvider(): a missing or unknown value gives "off" here, and
// "transcribe" there.
QString AppConfig::liveSttProvider() const
{
    return string(QStringLiteral("liveSttProvider")) == QStringLiteral("transcribe") ? QStringLiteral("transcribe")
                                                                                    : QStringLiteral("off");
}

// Takes the first usable model set for the surface, given as one string or as a list, and
// otherwise falls back to bedrockModelId(). Entries that are not strings, are empty or begin with
// "anthropic:" are passed over. With ["anthropic:a", "bedrock:b", "c"] the first is skipped and
// the second gives "b"; "c" is not reached.
QString AppConfig::aiModelFor(const QString& surface) const
{
    QJsonArray candidates;
    const std::optional<QJsonObject> map = settings();
    const QJsonValue models = map ? map->value(QStringLiteral("aiModels")) : QJsonValue();
    if (!surface.isEmpty() && models.isObject()) {
        const QJsonValue chosen = models.toObject().value(surface);
        if (chosen.isArray())
            candidates = chosen.toArray();
        else if (!chosen.isUndefined())
            candidates.append(chosen);
    }
    for (const QJsonValue& candidate : candidates) {
        const QString model = candidate.toString();
        if (!candidate.isString() || model.isEmpty() || model.startsWith(QLatin1String("anthropic:")))
            continue;
        // "bedrock:" is 8 characters long, so mid(8) leaves the bare model name.
        if (model.startsWith(QLatin1String("bedrock:")))
            return model.mid(8);
        return model;
    }
    return bedrockModelId();
}

}  // namespace brelvo
