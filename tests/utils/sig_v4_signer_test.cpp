/*
 * Checks SigV4Signer against AWS's published vectors and against botocore's own calculation. The
 * fixture loads the vectors once through Node and turns them into requests, credentials and a
 * signing date. For the wire tests a small socket server records the raw bytes of each request,
 * has the signature worked out again from them, and answers 200 or 403. That way a path or header
 * changed between signing and sending shows up as a failure. The last tests cover headers left
 * unsigned and the path rules of storage.
 */
#include "run_task.h"
#include "sigv4_checker.h"

#include "utils/http_client.h"
#include "utils/s3_client.h"
#include "utils/sig_v4_signer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace brelvo;

namespace {

// AWS's published signature test suite, as the npm package ships it; read through Node so the
// vectors are never copied into this repository.
QJsonObject loadSuite()
{
    QProcess node;
    // With -e, Node puts the first extra argument at process.argv[1], so the path is passed as
    // data and needs no quoting inside the script. Printing as JSON turns a date into ISO text.
    node.start(QStringLiteral("node"),
               {QStringLiteral("-e"), QStringLiteral("process.stdout.write(JSON.stringify(require(process.argv[1])))"),
                QStringLiteral(BRELVO_SIGV4_SUITE)});
    // Covers Node not being installed, taking over 30 seconds, or failing to load the suite. The
    // empty object returned is turned into a test failure by SetUp.
    if (!node.waitForFinished(30000) || node.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

// QJsonObject walks its keys in sorted order, so query and headers arrive sorted and not in the
// order the suite wrote them.
SigV4Request requestFrom(const QJsonObject& json)
{
    SigV4Request request;
    request.method = json["method"].toString().toUtf8();
    request.path = json["path"].toString();
    const QJsonObject query = json["query"].toObject();
    for (auto it = query.begin(); it != query.end(); ++it)
        request.query.push_back({it.key(), it.value().toString()});
    const QJsonObject headers = json["headers"].toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        request.headers.push_back({it.key().toUtf8(), it.value().toString().toUtf8()});
    request.body = json["body"].toString().toUtf8();
    return request;
}

// The suite is loaded once for the tests of this fixture, since each load starts a process; the
// tests only read it.
class SigV4Suite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = new QJsonObject(loadSuite()); }
    static void TearDownTestSuite() { delete suite; }

    // A fatal failure here keeps the test body from running. Without it, a loop over the vectors
    // would pass on an empty suite.
    void SetUp() override { ASSERT_FALSE(suite->value("requests").toArray().isEmpty()) << "suite.fixture.js not readable; run scripts/setup"; }

    AwsCredentials credentials() const
    {
        const QJsonObject json = suite->value("credentials").toObject();
        return {json["accessKeyId"].toString(), json["secretAccessKey"].toString(), {}, {}};
    }
    QDateTime signingDate() const { return QDateTime::fromString(suite->value("signingDate").toString(), Qt::ISODateWithMs); }
    // Builds a new signer on each call, so anything kept from one signature to the next lives
    // outside the signer object.
    SigV4Signer signer() const { return {suite->value("region").toString(), suite->value("service").toString()}; }
    // Returns an empty object when no vector has that name.
    QJsonObject vector(const QString& name) const
    {
        for (const auto& entry : suite->value("requests").toArray())
            if (entry.toObject()["name"].toString() == name)
                return entry.toObject();
        return {};
    }

    static QJsonObject* suite;
};
QJsonObject* SigV4Suite::suite = nullptr;

// A service that reads each request exactly as it arrived on the socket and accepts it only when
// botocore, given what arrived, works out the same signature. The Qt HTTP server is not used, so
// nothing of the request is parsed or normalised on its way to the check.
class RecheckingService : public QObject {
public:
    // The target and host are kept as raw bytes from the wire. No problem means that the signature
    // was accepted.
    struct Arrival {
        QByteArray target;
        QByteArray host;
        std::optional<QString> problem;
    };

    RecheckingService(const QHostAddress& address, AwsCredentials credentials)
        : m_credentials(std::move(credentials))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Each connection has its own buffer, shared with the lambda that fills it,
                // because a request may arrive in several pieces.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    serveWhenComplete(socket, *buffer);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system choose a free one, which port() then reports. Listening can fail,
        // for instance without IPv6, so tests must ask isListening() first.
        m_server.listen(address, 0);
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // Must be called before the request is sent: the check uses whichever region and service are
    // set when the request is complete.
    void expect(QString region, QString service)
    {
        m_region = std::move(region);
        m_service = std::move(service);
    }
    const QList<Arrival>& arrivals() const { return m_arrivals; }

private:
    // Called with everything received so far each time bytes arrive. It returns without a trace
    // until the head and the announced body are both there, then records and answers once.
    void serveWhenComplete(QTcpSocket* socket, const QByteArray& buffer)
    {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line; trimming removes it.
        QByteArrayList lines = buffer.left(headEnd).split('\n');
        const QByteArrayList requestLine = lines.takeFirst().trimmed().split(' ');
        test::ReceivedRequest request;
        request.method = requestLine.value(0);
        // Stays 0 when there is no Content-Length, so such a request is complete as soon as its
        // head is.
        qsizetype length = 0;
        QByteArray host;
        for (const QByteArray& line : lines) {
            // Only the first colon separates name from value, so a host such as "[::1]:8080" keeps
            // its own colons.
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.push_back({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
            if (name.compare("host", Qt::CaseInsensitive) == 0)
                host = value;
        }
        // The 4 is the blank line's "\r\n\r\n": with a head of 200 bytes and a length of 14, the
        // request is complete at 218 bytes.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        const QByteArray target = requestLine.value(1);
        // Joined as text, one character per byte, and not passed through QUrl, which could rewrite
        // escapes and hide a difference from what was signed.
        request.url = QStringLiteral("http://") + QString::fromLatin1(host + target);
        const std::optional<QString> problem = m_checker.problem(request, m_credentials, m_region, m_service);
        // Recorded before the reply is written and also for rejected requests, so the arrival is
        // there once the client has its response.
        m_arrivals.push_back({target, host, problem});

        // A rejection sends its reason as the body, which the test prints when the status is not
        // 200.
        const QByteArray body = problem ? problem->toUtf8() : QByteArrayLiteral("{}");
        socket->write(QByteArray(problem ? "HTTP/1.1 403 Forbidden\r\n" : "HTTP/1.1 200 OK\r\n")
                      + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Bytes still waiting to be written are sent before the socket closes; the close matches
        // the "Connection: close" header.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    test::SigV4Checker m_checker;
    AwsCredentials m_credentials;
    QString m_region;
    QString m_service;
    QList<Arrival> m_arrivals;
};

}  // namespace

TEST_F(SigV4Suite, EveryVectorGivesTheExactAuthorization)
{
    for (const auto& value : suite->value("requests").toArray()) {
        const QJsonObject entry = value.toObject();
        // Names the vector in a failure, since they all run inside one test.
        SCOPED_TRACE(entry["name"].toString().toStdString());
        const QByteArray authorization =
            signer().authorization(requestFrom(entry["request"].toObject()), credentials(), signingDate());
        EXPECT_EQ(authorization.toStdString(), entry["authorization"].toString().toStdString());
    }
}

// The signing key is kept between requests: a change of secret or of day must not sign with the
// one kept. A thread of its own derives each afresh.
TEST_F(SigV4Suite, AKeptSigningKeyFollowsTheSecretAndTheDay)
{
    const QJsonObject vanilla = vector(QStringLiteral("get-vanilla"));
    ASSERT_FALSE(vanilla.isEmpty());
    const SigV4Request request = requestFrom(vanilla["request"].toObject());
    // The key id stays the same and only the secret changes, so a key remembered by id alone would
    // be caught.
    AwsCredentials rotated = credentials();
    rotated.secretAccessKey += QStringLiteral("x");
    // Each step changes one thing against the one before or returns to the start: first secret and
    // day, new secret, next day with the old secret, then the first pair again.
    const struct {
        AwsCredentials credentials;
        QDateTime at;
    } cases[] = {{credentials(), signingDate()}, {rotated, signingDate()}, {credentials(), signingDate().addDays(1)},
                 {credentials(), signingDate()}};
    for (const auto& c : cases) {
        const QByteArray kept = signer().authorization(request, c.credentials, c.at);
        QByteArray fresh;
        // Joined at once, so "fresh" is complete before it is compared and the captured locals are
        // still alive.
        std::thread([&] { fresh = signer().authorization(request, c.credentials, c.at); }).join();
        EXPECT_EQ(kept, fresh);
    }
    // Kept and fresh could agree and both be wrong; the published value rules that out.
    EXPECT_EQ(signer().authorization(request, credentials(), signingDate()).toStdString(),
              vanilla["authorization"].toString().toStdString());
}

// The token the credentials carry is sent and signed as "x-amz-security-token".
TEST_F(SigV4Suite, SigningARequestWithASessionTokenSignsTheToken)
{
    const QJsonObject expected = vector(QStringLiteral("post-sts-header-before"));
    ASSERT_FALSE(expected.isEmpty());
    AwsCredentials withToken = credentials();
    // The token comes from the vector's own headers, so that signing with it should reproduce the
    // published authorization exactly.
    withToken.sessionToken = expected["request"].toObject()["headers"].toObject()["x-amz-security-token"].toString();

    QNetworkRequest request(QUrl(QStringLiteral("https://example.amazonaws.com/")));
    signer().sign(request, "POST", {}, withToken, signingDate());

    EXPECT_EQ(request.rawHeader("Authorization").toStdString(), expected["authorization"].toString().toStdString());
    EXPECT_EQ(request.rawHeader("X-Amz-Security-Token"), withToken.sessionToken.toUtf8());
    // The suite's signing date in the compact form the header uses, without separators or
    // milliseconds.
    EXPECT_EQ(request.rawHeader("X-Amz-Date"), QByteArrayLiteral("20150830T123600Z"));
}

TEST_F(SigV4Suite, SigningWithoutATokenSendsNone)
{
    const QJsonObject expected = vector(QStringLiteral("post-vanilla"));
    QNetworkRequest request(QUrl(QStringLiteral("https://example.amazonaws.com/")));
    request.setRawHeader("User-Agent", "Brelvo Agent");   // may be rewritten in transit: not signed
    signer().sign(request, "POST", {}, credentials(), signingDate());

    EXPECT_EQ(request.rawHeader("Authorization").toStdString(), expected["authorization"].toString().toStdString());
    EXPECT_FALSE(request.hasRawHeader("X-Amz-Security-Token"));
}

// Each request goes out through the application's HTTP client as any cloud call does; the service
// sees only the bytes that arrived.
TEST(SigV4OnTheWire, ServicesRecomputingTheSignatureFromTheRequestAsReceivedAcceptIt)
{
    // The secret holds "/" and "+", characters that an encoding step would change.
    const AwsCredentials credentials{QStringLiteral("ASIAWIREKEY"), QStringLiteral("wire/secret+key"),
                                     QStringLiteral("wire-session-token"), {}};
    // Two servers, because the Host header is part of the signature and an IPv6 address is written
    // there in brackets.
    RecheckingService ipv4(QHostAddress::LocalHost, credentials);
    RecheckingService ipv6(QHostAddress::LocalHostIPv6, credentials);
    ASSERT_TRUE(ipv4.isListening());
    ASSERT_TRUE(ipv6.isListening()) << "no IPv6 loopback on this machine";

    // Bytes that are not valid UTF-8, so a body that passed through text on the way would no
    // longer match its hash.
    const QByteArray photo = QByteArrayLiteral("\xff\xd8 a photo \xff\xd9");
    // expectedTarget is the path as it must arrive. Spaces and accented letters are escaped, "%7E"
    // becomes "~", dot segments are resolved ("/reports/daily/./../sales" gives "/reports/sales"),
    // and a double slash stays. "%2F" stays escaped for lambda. For s3 the characters "(", ")" and
    // "!" are escaped as well. Rows with headers of their own add them before signing.
    const struct {
        const char* service;
        const char* method;
        QString pathAndQuery;
        bool overIpv6;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray expectedTarget;
    } cases[] = {
        {"lambda", "POST", "/verifone/pair", false, {}, R"({"siteId":"s1"})", "/verifone/pair"},
        {"lambda", "POST", "/stt?language=en-NZ&note=a b:c", false, {}, "RIFF", "/stt?language=en-NZ&note=a%20b:c"},
        {"lambda", "POST", "/reports/daily sales/", false, {}, "{}", "/reports/daily%20sales/"},
        {"lambda", "POST", QStringLiteral("/menu/crème brûlée"), false, {}, "{}", "/menu/cr%C3%A8me%20br%C3%BBl%C3%A9e"},
        {"lambda", "POST", "/site/SITE%3Aa1/items", false, {}, "{}", "/site/SITE%3Aa1/items"},
        {"lambda", "POST", "/files/a%2Fb", false, {}, "{}", "/files/a%2Fb"},
        {"lambda", "POST", "/~staff/te%7Est", false, {}, "{}", "/~staff/te~st"},
        {"lambda", "POST", "/reports/daily/./../sales", false, {}, "{}", "/reports/sales"},
        {"lambda", "POST", "/api//stt", false, {}, "{}", "/api//stt"},
        {"lambda", "POST", "/a b:c", true, {}, "{}", "/a%20b:c"},
        {"dynamodb", "POST", "/", true, {{"X-Amz-Target", "DynamoDB_20120810.GetItem"}}, R"({"TableName":"t"})", "/"},
        {"s3", "PUT", "/photos/site 1/a(1)!.jpg", false, {}, photo, "/photos/site%201/a%281%29%21.jpg"},
        // Storage reads "%2F" as "/": signed and sent as it reads it.
        {"s3", "PUT", "/photos/SITE%3Aa1/b%2Fc~.jpg", true, {{"x-amz-content-sha256", "UNSIGNED-PAYLOAD"}}, photo,
         "/photos/SITE%3Aa1/b/c~.jpg"},
    };
    HttpClient http;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.pathAndQuery.toStdString() + (row.overIpv6 ? " over IPv6" : ""));
        RecheckingService& service = row.overIpv6 ? ipv6 : ipv4;
        service.expect(QStringLiteral("ap-southeast-2"), QString::fromLatin1(row.service));
        // Used for the URL here and for the Host comparison below, so both include the port chosen
        // by the system.
        const QString authority = row.overIpv6 ? QStringLiteral("[::1]:%1").arg(service.port())
                                               : QStringLiteral("127.0.0.1:%1").arg(service.port());
        QNetworkRequest request(QUrl(QStringLiteral("http://") + authority + row.pathAndQuery));
        // Comparing with a QByteArray compares the text; two char pointers would compare
        // addresses.
        request.setRawHeader("content-type", row.service == QByteArrayLiteral("s3") ? "image/jpeg" : "application/json");
        for (const auto& [name, value] : row.headers)
            request.setRawHeader(name, value);
        // Signing comes after the headers are set, so that they are covered, and it changes the
        // request itself, which must then be sent with the same method and body.
        SigV4Signer(QStringLiteral("ap-southeast-2"), QString::fromLatin1(row.service))
            .sign(request, row.method, row.body, credentials, QDateTime::currentDateTimeUtc());

        const HttpResponse response = test::runTask(http.send(request, row.method, row.body, std::chrono::seconds(10)));
        EXPECT_EQ(response.status, 200) << response.body.toStdString();
        // Fatal, because back() on an empty list is not allowed.
        ASSERT_FALSE(service.arrivals().isEmpty());
        EXPECT_EQ(service.arrivals().back().target, row.expectedTarget);
        EXPECT_EQ(service.arrivals().back().host, authority.toLatin1());
        // Without a hash header from the caller, the signer adds the SHA-256 of the body in hex.
        // The row that sets "UNSIGNED-PAYLOAD" is left out here.
        if (row.service == QByteArrayLiteral("s3") && row.headers.isEmpty()) {
            EXPECT_EQ(request.rawHeader("x-amz-content-sha256"),
                      QCryptographicHash::hash(row.body, QCryptographicHash::Sha256).toHex());
        }
    }
}

TEST(SigV4OnTheWire, HopByHopHeadersAndTheUserAgentAreSentButNotSigned)
{
    QNetworkRequest request(QUrl(QStringLiteral("https://lambda.example.com/stt")));
    request.setRawHeader("Content-Type", "audio/wav");
    // Set before signing, so the signer does see them and has to leave them out by name.
    for (const char* name : {"Connection", "Expect", "TE", "Upgrade", "Transfer-Encoding", "Proxy-Authorization",
                             "User-Agent", "Keep-Alive", "X-Amzn-Trace-Id"})
        request.setRawHeader(name, "x");
    SigV4Signer(QStringLiteral("ap-southeast-2"), QStringLiteral("lambda"))
        .sign(request, "POST", "RIFF", {QStringLiteral("AKID"), QStringLiteral("secret"), {}, {}},
              QDateTime::currentDateTimeUtc());
    // The comma after x-amz-date closes the list, so a further signed header at its end would
    // break the match as well.
    EXPECT_TRUE(request.rawHeader("Authorization").contains("SignedHeaders=content-type;host;x-amz-date,"))
        << request.rawHeader("Authorization").toStdString();
    EXPECT_EQ(request.rawHeader("Host"), "lambda.example.com");
}

TEST(SigV4ForStorage, AnEscapedSlashIsSignedAsTheServiceDecodesItAndALeadingSlashIsRefused)
{
    const SigV4Signer storage(QStringLiteral("ap-southeast-2"), QStringLiteral("s3"));
    const AwsCredentials credentials{QStringLiteral("AKID"), QStringLiteral("secret"), {}, {}};
    // A fixed time, so that two signatures can differ only through the path.
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-01-01T00:00:00Z"), Qt::ISODate);
    // Calls authorization() with the path as plain text, which keeps QUrl from rewriting the
    // escapes under test.
    const auto signedFor = [&](const QString& path) {
        SigV4Request request{.method = "GET", .path = path, .headers = {{"host", "b.s3.amazonaws.com"}}};
        return storage.authorization(request, credentials, at);
    };
    EXPECT_EQ(signedFor(QStringLiteral("/a%2Fb")), signedFor(QStringLiteral("/a/b")));
    // "%252F" decodes to the text "%2F", not to a slash, so it names another object and must be
    // signed differently.
    EXPECT_NE(signedFor(QStringLiteral("/a%2Fb")), signedFor(QStringLiteral("/a%252Fb")));

    S3Client client(QStringLiteral("ap-southeast-2"), [] () -> QCoro::Task<AwsCredentials> { co_return AwsCredentials{}; },
                    QUrl(QStringLiteral("http://127.0.0.1:9")));
    // A leading slash or a ".." part must be refused as a bad argument; a failed connection would
    // not satisfy the expected exception type.
    for (const QString& key : {QStringLiteral("/photos/a.jpg"), QStringLiteral("photos/../a.jpg")})
        EXPECT_THROW(test::runTask(client.getObject(QStringLiteral("bucket"), key)), std::invalid_argument)
            << key.toStdString();
}
