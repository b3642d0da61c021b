/*
 * Sends one reporting query as a signed POST and turns the JSON answer into rows, or a failure
 * into an exception. reportingQuery() refuses early whatever it can judge on the device, then
 * hands a finished body to sendSigned(), which wraps the post in two kinds of retry. A client
 * starts closed, so open() must come before the first query.
 */
#include "dsql_http_client.h"

#include "core/clients/read_only_query.h"
#include "core/clients/signed_lambda_post.h"
#include "core/clients/transport_retry.h"
#include "core/session/app_config.h"
#include "core/session/aws_credential_provider.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace brelvo {

namespace {

QString queryText(const QString& message, const std::optional<QString>& code, const QString& sql)
{
    // With code 42601 the text reads "DsqlQueryException: <message> (code: 42601)", then the SQL
    // on a line of its own; without a code the bracket is left out.
    QString text = QStringLiteral("DsqlQueryException: ") + message;
    if (code)
        text += QStringLiteral(" (code: ") + *code + QLatin1Char(')');
    return text + QStringLiteral("\n  SQL: ") + sql;
}

QUrl reportingAddress(const AppConfig& config)
{
    const QString address = config.dsqlProxyUrl();
    if (!address.isEmpty())
        return QUrl(address);
    // An empty address has two causes: settings without facts are reported as a missing setting,
    // settings that have facts but no address as a stage without reports.
    if (!config.hasFacts())
        throw AppConfigMissingException(QStringLiteral("dsqlProxyUrl"));
    throw DsqlConfigException(QStringLiteral("Reports are not set up on this stage: the sign-in service sent no "
                                             "reporting address (the DsqlProxyUrl stack output)."));
}

}  // namespace

// Bases are built before members, so queryText() still sees `code` and `sql` whole; they are moved
// into the fields afterwards.
DsqlQueryException::DsqlQueryException(QString message, std::optional<QString> code, QString sql)
    : TransportException(queryText(message, code, sql).toStdString()), DsqlException(message), m_code(std::move(code)),
      m_sql(std::move(sql))
{
}

DsqlConfigException::DsqlConfigException(QString message)
    : std::runtime_error((QStringLiteral("DsqlConfigException: ") + message).toStdString()), DsqlException(message)
{
}

// Credentials and clock are kept as references and must outlive the client. A null `http` gives
// the client an HttpClient of its own.
DsqlHttpClient::DsqlHttpClient(AwsCredentialProvider& credentials, Clock& clock, std::shared_ptr<HttpClient> http)
    : m_credentials(credentials), m_clock(clock), m_http(http ? std::move(http) : std::make_shared<HttpClient>())
{
}

// The parameters are taken by value because the coroutine uses them after it has been suspended.
// What it throws reaches the caller on awaiting the task.
QCoro::Task<DsqlResult> DsqlHttpClient::reportingQuery(QString sql, QStringList authorizedSites)
{
    if (!m_open)
        throw std::logic_error("Not connected. Call open() first.");
    // The address is worked out anew for each query and before the SQL is checked, so a stage
    // without reports says so whatever the SQL is.
    const QUrl address = reportingAddress(AppConfig(&m_credentials));
    // Some of this SQL is a model's: what is not one read-only statement never leaves the device.
    if (const std::optional<QString> problem = readOnlyQueryProblem(sql))
        throw DsqlQueryException(*problem, std::nullopt, sql);
    const QByteArray body = OrderedJsonObject()
                                .insert(QStringLiteral("sql"), sql)
                                .insert(QStringLiteral("authorizedSites"), QJsonArray::fromStringList(authorizedSites))
                                .toJson();
    const HttpResponse response = co_await sendSigned(address, body);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    // Parsing is judged before the status: an HTML error page with status 502 ends here, with its
    // status and body in the message.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw DsqlQueryException(QStringLiteral("Reporting query failed: %1 %2")
                                     .arg(response.status)
                                     .arg(QString::fromUtf8(response.body)),
                                 std::nullopt, sql);
    const QJsonObject answer = document.object();
    // A 200 answer can still carry "ok": false. An answer without "ok" counts as success, since an
    // undefined value does not equal false.
    if (response.status != 200 || answer.value(QStringLiteral("ok")) == QJsonValue(false)) {
        const QJsonValue error = answer.value(QStringLiteral("error"));
        const QJsonValue code = answer.value(QStringLiteral("code"));
        throw DsqlQueryException(QStringLiteral("Reporting query failed: ") +
                                     (error.isString() ? error.toString() : QStringLiteral("Unknown error")),
                                 code.isString() ? std::optional(code.toString()) : std::nullopt, sql);
    }
    DsqlResult result;
    // A missing "rows" reads as an empty array and gives an empty result, not an error.
    for (const QJsonValue& row : answer.value(QStringLiteral("rows")).toArray())
        result.rows.push_back(row.toObject());
    if (!result.rows.isEmpty()) {
        // QJsonObject sorts its keys: {"b":1,"a":2} would list a, b. The order b, a is therefore
        // taken from the raw bytes, and the sorted names serve when the counts differ.
        result.columns = jsonKeyOrder(response.body).member(QStringLiteral("rows")).element(0).keys;
        if (result.columns.size() != result.rows.front().size())
            result.columns = result.rows.front().keys();
    }
    co_return result;
}

QCoro::Task<HttpResponse> DsqlHttpClient::sendSigned(QUrl address, QByteArray body)
{
    // The credential retry sits inside the transport retry, so each transport attempt has its own.
    // The time limit goes to each single post, not to the whole. Capturing by reference works
    // because `address` and `body` live in this coroutine's frame until the await ends.
    co_return co_await retryingTransportFailures(m_clock, [this, &address, &body]() {
        return m_credentials.callWithCredentialRetry([this, &address, &body]() {
            return signedLambdaPost(*m_http, m_credentials, m_clock, address, "application/json", body, requestTimeout);
        });
    });
}

}  // namespace brelvo
