/*
 * Reads named settings out of the signed-in session's map and decides what a missing one means.
 * Required settings ask the credential provider to fill the gap and throw, optional ones come back
 * empty, and a few have a built-in default. Nothing is cached here, so a value that arrives later
 * is seen by the next call.
 */
#include "app_config.h"

#include "core/aws_credential_provider.h"

#include <QJsonArray>

namespace brelvo {

// The base class is built before m_key, so `key` is still whole when the message is formed and is
// moved from only afterwards.
AppConfigMissingException::AppConfigMissingException(QString key)
    : AppException(QStringLiteral("AppConfigMissingException: network is unreachable, the sign-in service has not "
                                  "sent \"%1\" yet")
                       .arg(key)),
      m_key(std::move(key))
{
}

std::optional<QJsonObject> AppConfig::settings()
{
    // No registered provider and no session both read as no map, so callers need not tell
    // signed-out from not yet loaded.
    const AwsCredentialProvider* provider = registeredCredentialProvider();
    if (!provider || !provider->session())
        return std::nullopt;
    return provider->session()->settings;
}

std::optional<QString> AppConfig::string(const QString& key)
{
    const std::optional<QJsonObject> map = settings();
    if (!map)
        return std::nullopt;
    const QJsonValue value = map->value(key);
    // A value of another type or an empty string counts as missing, so a default or the exception
    // applies to it as well.
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

void AppConfig::askForFacts()
{
    if (AwsCredentialProvider* provider = registeredCredentialProvider())
        provider->fillMissingSettings();
}

QString AppConfig::fact(const QString& key)
{
    if (std::optional<QString> value = string(key))
        return *value;
    // The request does not rescue this call: the map is not read again before the throw, so the
    // caller has to try again later to see the value.
    askForFacts();
    throw AppConfigMissingException(key);
}

QString AppConfig::optional(const QString& key)
{
    if (std::optional<QString> value = string(key))
        return *value;
    // Only a map that is missing altogether is worth asking for again.
    if (!hasFacts())
        askForFacts();
    return {};
}

bool AppConfig::hasFacts()
{
    // dataTable stands for the whole map: with it present, a missing payApiUrl is taken as not set
    // up and no request is made; with it absent, the optional getters ask again.
    return string(QStringLiteral("dataTable")).has_value();
}

QString AppConfig::region()
{
    // Falls back without asking for the settings, so this never throws for a missing key.
    return string(QStringLiteral("region")).value_or(QStringLiteral("ap-southeast-2"));
}

QString AppConfig::dataTable() { return fact(QStringLiteral("dataTable")); }
QString AppConfig::auditTable() { return fact(QStringLiteral("auditTable")); }
QString AppConfig::productMediaBucket() { return fact(QStringLiteral("productMediaBucket")); }
QString AppConfig::foodSafetyMediaBucket() { return fact(QStringLiteral("foodSafetyMediaBucket")); }
QString AppConfig::siteBackupsBucket() { return fact(QStringLiteral("siteBackupsBucket")); }
QString AppConfig::voiceSamplesBucket() { return fact(QStringLiteral("voiceSamplesBucket")); }
QString AppConfig::mailFrom() { return fact(QStringLiteral("mailFrom")); }
QString AppConfig::partnerApiUrl() { return fact(QStringLiteral("partnerApiUrl")); }

QString AppConfig::advisorUrl() { return optional(QStringLiteral("advisorUrl")); }
QString AppConfig::dsqlProxyUrl() { return optional(QStringLiteral("dsqlProxyUrl")); }
QString AppConfig::payApiUrl() { return optional(QStringLiteral("payApiUrl")); }
QString AppConfig::stripeClientId() { return optional(QStringLiteral("stripeClientId")); }
QString AppConfig::aiApiUrl() { return optional(QStringLiteral("aiApiUrl")); }
QString AppConfig::aiLogTable() { return optional(QStringLiteral("aiLogTable")); }
QString AppConfig::aiLogBucket() { return optional(QStringLiteral("aiLogBucket")); }

QString AppConfig::bedrockModelId()
{
    return string(QStringLiteral("bedrockModelId")).value_or(QStringLiteral("au.anthropic.claude-sonnet-4-6"));
}

bool AppConfig::aiViaGateway()
{
    // A missing aiRoute compares unequal to "gateway", and the URL is looked up only once the
    // route matches. A gateway route without a URL therefore gives false.
    return string(QStringLiteral("aiRoute")) == QStringLiteral("gateway") && !aiApiUrl().isEmpty();
}

QString AppConfig::sttProvider()
{
    // Only the exact text "whisper" selects it; a missing or unrecognised value gives
    // "transcribe".
    return string(QStringLiteral("sttProvider")) == QStringLiteral("whisper") ? QStringLiteral("whisper")
                                                                             : QStringLiteral("transcribe");
}

QString AppConfig::liveSttProvider()
{
    // Here a missing or unrecognised value turns the feature off instead.
    return string(QStringLiteral("liveSttProvider")) == QStringLiteral("transcribe") ? QStringLiteral("transcribe")
                                                                                    : QStringLiteral("off");
}

QString AppConfig::aiModelFor(const QString& surface)
{
    QJsonArray candidates;
    const std::optional<QJsonObject> map = settings();
    const QJsonValue models = map ? map->value(QStringLiteral("aiModels")) : QJsonValue();
    if (!surface.isEmpty() && models.isObject()) {
        const QJsonValue chosen = models.toObject().value(surface);
        // A surface may hold one model or a list in order of preference; both become a list, and a
        // surface without an entry leaves it empty.
        if (chosen.isArray())
            candidates = chosen.toArray();
        else if (!chosen.isUndefined())
            candidates.append(chosen);
    }
    for (const QJsonValue& candidate : candidates) {
        const QString model = candidate.toString();
        // Candidates that cannot be used here are passed over, not treated as errors:
        // ["anthropic:a", "bedrock:b", "c"] skips the first and returns "b".
        if (!candidate.isString() || model.isEmpty() || model.startsWith(QLatin1String("anthropic:")))
            continue;
        // "bedrock:" is eight characters long and is cut off; a name without that prefix is
        // returned as it stands.
        if (model.startsWith(QLatin1String("bedrock:")))
            return model.mid(8);
        return model;
    }
    return bedrockModelId();
}

}  // namespace brelvo
