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

// The settings map that comes with the signed-in session, read at the moment of each call.
class AppConfig {
public:
    AppConfig() = delete;

    static QString region();
    static QString dataTable();
    static QString auditTable();
    static QString productMediaBucket();
    static QString foodSafetyMediaBucket();
    static QString siteBackupsBucket();
    static QString voiceSamplesBucket();
    static QString mailFrom();
    static QString partnerApiUrl();

    static QString advisorUrl();
    static QString dsqlProxyUrl();
    static QString payApiUrl();
    static QString stripeClientId();
    static QString aiApiUrl();
    static QString aiLogTable();
    static QString aiLogBucket();

    static QString bedrockModelId();
    static bool aiViaGateway();
    static QString sttProvider();
    static QString liveSttProvider();
    static bool hasFacts();
    static QString aiModelFor(const QString& surface);

private:
    static std::optional<QJsonObject> settings();
    static std::optional<QString> string(const QString& key);
    static QString fact(const QString& key);
    static QString optional(const QString& key);
    static void askForFacts();
};

}  // namespace brelvo
