#pragma once

#include "exceptions/app_exception.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

// A required setting that the sign-in service has not sent yet. Its text says "network is
// unreachable" so that screens show it the way they show a lost connection.
class AppConfigMissingException : public AppException {
public:
    explicit AppConfigMissingException(QString key);
    const QString& key() const { return m_key; }

private:
    QString m_key;
};

class AwsCredentialProvider;

// The settings map that comes with the session `credentials` holds, read at the moment of each
// call. Without a provider every setting is missing.
class AppConfig {
public:
    explicit AppConfig(AwsCredentialProvider* credentials) : m_credentials(credentials) {}

    QString region() const;
    QString dataTable() const;
    QString auditTable() const;
    QString productMediaBucket() const;
    QString foodSafetyMediaBucket() const;
    QString siteBackupsBucket() const;
    QString voiceSamplesBucket() const;
    QString mailFrom() const;
    QString partnerApiUrl() const;

    QString advisorUrl() const;
    QString dsqlProxyUrl() const;
    QString payApiUrl() const;
    QString stripeClientId() const;
    QString aiApiUrl() const;
    QString aiLogTable() const;
    QString aiLogBucket() const;
    // Where the temperature monitoring screens send people: support for a hub that hears no
    // sensor, sales for the kit. Empty when the service sends none.
    QString monitoringSupportEmail() const;
    QString monitoringSalesEmail() const;

    QString bedrockModelId() const;
    bool aiViaGateway() const;
    // Whether the settings name a road or a model for language-model calls: a gateway
    // (`aiViaGateway`), or "aiRoute", "bedrockModelId" or "aiModels" for Bedrock.
    bool aiSetUp() const;
    QString sttProvider() const;
    QString liveSttProvider() const;
    bool hasFacts() const;
    QString aiModelFor(const QString& surface) const;

private:
    std::optional<QJsonObject> settings() const;
    std::optional<QString> string(const QString& key) const;
    QString fact(const QString& key) const;
    QString optional(const QString& key) const;
    void askForFacts() const;

    AwsCredentialProvider* m_credentials;
};

}  // namespace brelvo
