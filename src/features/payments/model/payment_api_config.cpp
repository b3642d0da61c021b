/*
 * Builds, prints and converts a terminal's configuration in its two forms. paymentApiConfigFrom
 * turns the sign-in service's answer into a configuration, and the keys found in the answer's map
 * decide the form. paymentApiConfigTo goes the other way and gives the map to save. Drivers are
 * chosen by the lower-case text of provider(), so both forms meet there.
 */
#include "payment_api_config.h"

#include "utils/json_fields.h"

#include <QJsonDocument>
#include <QStringList>

namespace brelvo {

namespace {

// One of these with a value makes a map paired. "name" is left out because it does not decide: a
// map with "name" alone is read as flexible, provided the answer has an apiType.
const QStringList kPairedKeys{"pairingCode", "connectionId", "merchantId", "merchantName"};

}  // namespace

PaymentApiConfig PaymentApiConfig::paired(std::optional<QString> name, std::optional<QString> pairingCode,
                                          std::optional<QString> connectionId, std::optional<QString> merchantId,
                                          std::optional<QString> merchantName)
{
    PaymentApiConfig config;
    config.name = std::move(name);
    config.pairingCode = std::move(pairingCode);
    config.connectionId = std::move(connectionId);
    config.merchantId = std::move(merchantId);
    config.merchantName = std::move(merchantName);
    return config;
}

PaymentApiConfig PaymentApiConfig::flexible(std::optional<QString> apiType, QJsonObject map)
{
    PaymentApiConfig config;
    config.form = Form::flexible;
    config.apiType = std::move(apiType);
    config.config = std::move(map);
    return config;
}

QString PaymentApiConfig::provider() const
{
    if (apiType)
        return apiType->toLower();
    return name.value_or(QString()).toLower();
}

QString PaymentApiConfig::configText(const QString& key) const
{
    return JsonFields(config, kTolerantJson).valueOr<QString>(key, {});
}

QString PaymentApiConfig::toString() const
{
    const auto text = [](const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); };
    if (form == Form::paired)
        return QStringLiteral("PaymentApiConfig(name: %1, pairingCode: %2, connectionId: %3, merchantId: %4, "
                              "merchantName: %5)")
            .arg(text(name), text(pairingCode), text(connectionId), text(merchantId), text(merchantName));
    // A copy, so that masking the key for display leaves the configuration's own key as it was.
    QJsonObject shown = config;
    if (shown.contains(QStringLiteral("hitKey")))
        shown.insert(QStringLiteral("hitKey"), QStringLiteral("***"));
    return QStringLiteral("PaymentApiConfig.flexible(apiType: %1, config: %2)")
        .arg(text(apiType), QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact)));
}

std::optional<PaymentApiConfig> paymentApiConfigFrom(const PaymentConfigResult& result)
{
    if (!result.config)
        return std::nullopt;
    const QJsonObject& config = *result.config;
    // A key that is absent or JSON null does not count, but an empty text does: {"merchantId": ""}
    // is paired, {"merchantId": null} is not.
    const bool paired = std::any_of(kPairedKeys.begin(), kPairedKeys.end(), [&](const QString& key) {
        return !config.value(key).isNull() && !config.value(key).isUndefined();
    });
    if (paired) {
        const JsonFields fields(config, kTolerantJson);
        std::optional<QString> name = fields.optional<QString>("name");
        // Without a name of its own, a paired map takes the answer's apiType, since provider() has
        // only the name to go by in this form.
        if (!name)
            name = result.apiType;
        if (!name || name->isEmpty())
            return std::nullopt;
        return PaymentApiConfig::paired(name, fields.optional<QString>("pairingCode"),
                                        fields.optional<QString>("connectionId"),
                                        fields.optional<QString>("merchantId"),
                                        fields.optional<QString>("merchantName"));
    }
    if (result.apiType && !result.apiType->isEmpty())
        return PaymentApiConfig::flexible(result.apiType, config);
    return std::nullopt;
}

QJsonObject paymentApiConfigTo(const PaymentApiConfig& config)
{
    // The map goes out as it came in. The apiType is not part of it, so the caller has to keep
    // that separately.
    if (config.form == PaymentApiConfig::Form::flexible)
        return config.config;
    QJsonObject map;
    const auto put = [&](const char* key, const std::optional<QString>& value) {
        // An unset field gets no key at all, while an empty text is written as one.
        if (value)
            map.insert(QLatin1String(key), *value);
    };
    put("name", config.name);
    put("pairingCode", config.pairingCode);
    put("connectionId", config.connectionId);
    put("merchantId", config.merchantId);
    put("merchantName", config.merchantName);
    return map;
}

}  // namespace brelvo
