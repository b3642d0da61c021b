#pragma once

// Our own client of DynamoDB's JSON 1.0 protocol: one POST per operation, named by the
// X-Amz-Target header, signed before it goes.

#include "base/clock.h"
#include "utils/aws_credentials.h"
#include "utils/connectivity_reporter.h"
#include "utils/http_client.h"
#include "utils/sig_v4_signer.h"

#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace brelvo {

// An error answer of the table. The text is the short type name and the message, as in
// "ConditionalCheckFailedException: The conditional request failed", which is what the
// credential retry and the offline rules read.
class DynamoException : public ServiceReplyException {
public:
    DynamoException(QString type, QString message, int status, QStringList cancellationReasons = {});

    const QString& type() const { return m_type; }
    const QString& message() const { return m_message; }
    // One code per transaction item, in item order ("None" for the items that were fine).
    const QStringList& cancellationReasons() const { return m_cancellationReasons; }

    bool isConditionalCheckFailed() const { return m_type == QLatin1String("ConditionalCheckFailedException"); }
    bool isTransactionCanceled() const { return m_type == QLatin1String("TransactionCanceledException"); }
    bool isInternalServerError() const { return m_type == QLatin1String("InternalServerError"); }

    // Decodes an answer that is not a success.
    static DynamoException fromResponse(const HttpResponse& response);

private:
    QString m_type;
    QString m_message;
    QStringList m_cancellationReasons;
};

// How an answer's "Items" come back: tagged as the table sends them, or each in the record form,
// read straight from the answer's text (the cheaper way to a page of records).
enum class AnswerItems { tagged, records };

class DynamoClient {
public:
    // Asked before every request, so renewed credentials are used at once. May fail, for
    // example when no one is signed in; the request is then not sent.
    using CredentialsSource = std::function<QCoro::Task<AwsCredentials>()>;
    // Asked before every request, so a region that came with a later session is used at once.
    using RegionSource = std::function<QString()>;

    static constexpr std::chrono::seconds defaultTimeout{30};

    // `credentials` empty: NoCredentialProviderError on every request. `endpoint` empty: the
    // local stack's override when one is set, else AWS's endpoint for the region. The override
    // is the one difference of the tests and the local stack from talking to AWS. Each call is
    // told to `reporter`.
    DynamoClient(RegionSource region, CredentialsSource credentials, QUrl endpoint = {},
                 std::shared_ptr<HttpClient> http = nullptr, const Clock& clock = Clock::system(),
                 std::chrono::milliseconds timeout = defaultTimeout, ConnectivityReporter reporter = {});
    explicit DynamoClient(QString region, CredentialsSource credentials = {}, QUrl endpoint = {},
                          std::shared_ptr<HttpClient> http = nullptr, const Clock& clock = Clock::system(),
                          std::chrono::milliseconds timeout = defaultTimeout, ConnectivityReporter reporter = {});

    // One operation ("GetItem", "Query", ...): the answer's JSON, or DynamoException for an
    // error answer; transport failures and time-outs come from HttpClient as they are. A success
    // whose body is no JSON object did not come from the table: HttpTransportException, an outage.
    // A cancelled `cancel` aborts the request (RequestCancelledException).
    // With `items` records, the answer's "Items" come each in the record form (ddbToJson's).
    QCoro::Task<QJsonObject> call(QString operation, QJsonObject body, CancellationToken cancel = {},
                                  AnswerItems items = AnswerItems::tagged);

    static QUrl awsEndpoint(const QString& region);
    // BRELVO_DYNAMODB_ENDPOINT, which scripts/run sets for the local stack; empty when unset.
    static QUrl endpointOverride();

private:
    RegionSource m_region;
    CredentialsSource m_credentials;
    const Clock& m_clock;
    QUrl m_endpoint;   // empty: AWS's for the region of each request
    std::shared_ptr<HttpClient> m_http;
    std::chrono::milliseconds m_timeout;
    ConnectivityReporter m_reporter;
};

}  // namespace brelvo
