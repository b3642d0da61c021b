#pragma once

// The one way to the reporting SQL service: one signed POST per query, carrying the caller's
// SQL and the sites it may read. The service, not this client, decides what a query may touch.

#include "core/session/auth_providers.h"
#include "base/clock.h"
#include "base/clock_provider.h"
#include "base/di/future_provider.h"
#include "utils/http_client.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace brelvo {

struct DsqlResult {
    QList<QJsonObject> rows;   // column name → value as the service sent it
    QStringList columns;       // the first row's names in the service's order (a row sorts its keys)

    bool isEmpty() const { return rows.isEmpty(); }
    const QJsonObject& operator[](qsizetype row) const { return rows[row]; }
};

// What the reporting client's failures carry besides their text. Not an exception of its own:
// each failure takes the base of its fault, and a catch of DsqlException still catches both.
class DsqlException {
public:
    const QString& message() const { return m_message; }

protected:
    explicit DsqlException(QString message) : m_message(std::move(message)) {}
    ~DsqlException() = default;

private:
    QString m_message;
};

// The service's failed answer, or one that is not its JSON: a transport failure, as the
// table's error answers are.
class DsqlQueryException : public TransportException, public DsqlException {
public:
    DsqlQueryException(QString message, std::optional<QString> code, QString sql);

    const std::optional<QString>& code() const { return m_code; }
    const QString& sql() const { return m_sql; }

private:
    std::optional<QString> m_code;
    QString m_sql;
};

// The sign-in service sent no reporting address: reports cannot work on this stage.
class DsqlConfigException : public std::runtime_error, public DsqlException {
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
    // reach it only through SqlLiteral, and text that is not one read-only statement is refused
    // with a DsqlQueryException before anything is sent.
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
