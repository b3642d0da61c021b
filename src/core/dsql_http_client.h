#pragma once

// The one way to the reporting SQL service: one signed POST per query, carrying the caller's
// SQL and the sites it may read. The service, not this client, decides what a query may touch.

#include "core/auth_providers.h"
#include "core/clock.h"
#include "core/clock_provider.h"
#include "core/di/future_provider.h"
#include "utils/http_client.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace brelvo {

struct DsqlResult {
    QList<QJsonObject> rows;   // column name → value as the service sent it

    bool isEmpty() const { return rows.isEmpty(); }
    const QJsonObject& operator[](qsizetype row) const { return rows[row]; }
};

class DsqlException : public std::exception {
public:
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_text.constData(); }

protected:
    DsqlException(QString message, const QString& text) : m_message(std::move(message)), m_text(text.toUtf8()) {}

private:
    QString m_message;
    QByteArray m_text;
};

class DsqlQueryException : public DsqlException {
public:
    DsqlQueryException(QString message, std::optional<QString> code, QString sql);

    const std::optional<QString>& code() const { return m_code; }
    const QString& sql() const { return m_sql; }

private:
    std::optional<QString> m_code;
    QString m_sql;
};

// The sign-in service sent no reporting address: reports cannot work on this stage.
class DsqlConfigException : public DsqlException {
public:
    explicit DsqlConfigException(QString message);
};

class DsqlHttpClient {
public:
    static constexpr std::chrono::seconds requestTimeout{35};

    explicit DsqlHttpClient(AwsCredentialProvider& credentials, Clock& clock = Clock::system(),
                            std::shared_ptr<HttpClient> http = nullptr);

    void open() { m_open = true; }
    void close() { m_open = false; }
    bool isOpen() const { return m_open; }

    // Runs one query for the sites it may read. The SQL goes as it is: values typed by staff
    // reach it only through SqlLiteral.
    QCoro::Task<DsqlResult> reportingQuery(QString sql, QStringList authorizedSites);

private:
    QCoro::Task<HttpResponse> sendSigned(QUrl address, QByteArray body);

    AwsCredentialProvider& m_credentials;
    Clock& m_clock;
    std::shared_ptr<HttpClient> m_http;
    bool m_open = false;
};

// A client for the current credential provider, open until the provider is disposed.
inline const FutureProvider<std::shared_ptr<DsqlHttpClient>> dsqlClientProvider{
    [](Ref& ref) -> QCoro::Task<std::shared_ptr<DsqlHttpClient>> {
        auto client = std::make_shared<DsqlHttpClient>(ref.watch(awsCredentialProviderProvider),
                                                       ref.read(clockProvider));
        client->open();
        ref.onDispose([client] { client->close(); });
        co_return client;
    }};

}  // namespace brelvo
