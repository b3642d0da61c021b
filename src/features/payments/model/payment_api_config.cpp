#include "payment_api_config.h"

#include <QJsonDocument>
#include <QStringList>

namespace brelvo {

namespace {

std::optional<QString> textOf(const QJsonObject& map, const QString& key)
{
    const QJsonValue value = map.value(key);
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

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
    return textOf(config, key).value_or(QString());
}

QString PaymentApiConfig::toString() const
{
    const auto text = [](const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); };
    if (form == Form::paired)
        return QStringLiteral("PaymentApiConfig(name: %1, pairingCode: %2, connectionId: %3, merchantId: %4, "
                              "merchantName: %5)")
            .arg(text(name), text(pairingCode), text(connectionId), text(merchantId), text(merchantName));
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
    const bool paired = std::any_of(kPairedKeys.begin(), kPairedKeys.end(), [&](const QString& key) {
        return !config.value(key).isNull() && !config.value(key).isUndefined();
    });
    if (paired) {
        const std::optional<QString> name =
            textOf(config, QStringLiteral("name")) ? textOf(config, QStringLiteral("name")) : result.apiType;
        if (!name || name->isEmpty())
            return std::nullopt;
        return PaymentApiConfig::paired(name, textOf(config, QStringLiteral("pairingCode")),
                                        textOf(config, QStringLiteral("connectionId")),
                                        textOf(config, QStringLiteral("merchantId")),
                                        textOf(config, QStringLiteral("merchantName")));
    }
    if (result.apiType && !result.apiType->isEmpty())
        return PaymentApiConfig::flexible(result.apiType, config);
    return std::nullopt;
}

QJsonObject paymentApiConfigTo(const PaymentApiConfig& config)
{
    if (config.form == PaymentApiConfig::Form::flexible)
        return config.config;
    QJsonObject map;
    const auto put = [&](const char* key, const std::optional<QString>& value) {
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
