/*
 * Tries out the peers other tests rely on: the DynamoDB and S3 endpoints, the TCP relay, the HTTP
 * fake and the recording TCP listener. Each test sets up its own table, relay, bucket or fake,
 * sends it real requests, mostly through sendBlocking, and checks the status and body that come
 * back. A status of 0 with an error text stands for an exchange that got no HTTP answer. The fakes
 * and sockets are made inside the test that uses them.
 */
#include "dynamo_table.h"
#include "http_fake.h"
#include "peers.h"
#include "run_task.h"
#include "tcp_listener.h"
#include "tcp_relay.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace brelvo::test;

TEST(DynamoDbLocal, TableIsSeenUnderAnyAccessKey)
{
    // The app signs with keys the fake sign-in service hands out, so every key must see one database.
    TestTable table(QStringLiteral("AKIDFIRSTKEY"));
    const QJsonObject described =
        dynamoCall(QStringLiteral("DescribeTable"), {{"TableName", table.name()}}, QStringLiteral("AKIDSECONDKEY"));
    const QJsonObject description = described.value("Table").toObject();
    EXPECT_EQ(description.value("TableName").toString(), table.name());
    QStringList indexes;
    for (const QJsonValue& index : description.value("GlobalSecondaryIndexes").toArray())
        indexes << index.toObject().value("IndexName").toString();
    // The check is about which indexes exist, not the order in which they are listed, so the names
    // are sorted first.
    indexes.sort();
    EXPECT_EQ(indexes, (QStringList{"GSI1", "GSI2"}));
}

TEST(DynamoDbLocal, ReachedThroughARelayThatCanBeCut)
{
    TestTable table;
    const QUrl direct = dynamoEndpoint();
    TcpRelay relay(direct.host(), static_cast<quint16>(direct.port()));
    // The request is addressed to the relay rather than to the endpoint, so that cut() lies in its
    // path.
    QNetworkRequest request(relay.urlFor(direct));
    // DynamoDB takes the operation from this header, not from the path; the body "{}" is
    // ListTables without arguments.
    request.setRawHeader("X-Amz-Target", "DynamoDB_20120810.ListTables");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amz-json-1.0"));
    request.setRawHeader("Authorization", unsignedAuthorization(QStringLiteral("BRELVOTEST"), QStringLiteral("dynamodb")));
    request.setRawHeader("X-Amz-Date", "20260101T000000Z");

    // The same request goes out three times. This first 200 shows that the failure below comes
    // from the cut and not from the request itself.
    EXPECT_EQ(sendBlocking(request, "POST", "{}").status, 200);
    relay.cut();
    const HttpExchange whileCut = sendBlocking(request, "POST", "{}");
    EXPECT_EQ(whileCut.status, 0);
    EXPECT_FALSE(whileCut.networkError.isEmpty());
    relay.restore();
    EXPECT_EQ(sendBlocking(request, "POST", "{}").status, 200);
}

TEST(TcpRelayAlone, APeerThatClosesAfterItsAnswerStillDeliversAllOfIt)
{
    // As an HTTP/1.0 server does: the answer, then the close, in one go. The answer is bigger
    // than a socket takes at once, so the relay still holds some of it when the peer's close arrives.
    const QByteArray body(8 * 1024 * 1024, 'x');
    QTcpServer peer;
    // Port 0 lets the system pick a free port, which serverPort() tells the relay below.
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    int accepted = 0;
    QObject::connect(&peer, &QTcpServer::newConnection, [&] {
        // One newConnection signal may stand for several waiting connections, so the queue is
        // emptied until it gives null.
        while (QTcpSocket* socket = peer.nextPendingConnection()) {
            ++accepted;
            // The socket is also the context object, so the handler goes away with it. The body is
            // captured by reference and outlives the peer, being declared before it.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &body] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
                socket->write(body);
                // disconnectFromHost() still writes out what the socket has buffered before it
                // closes; abort() would drop it.
                socket->disconnectFromHost();
            });
        }
    });
    TcpRelay relay(QStringLiteral("127.0.0.1"), peer.serverPort());
    QUrl url(QStringLiteral("http://127.0.0.1/answer"));
    url.setPort(relay.port());
    const HttpExchange answer = sendBlocking(QNetworkRequest(url), "POST", "once");
    EXPECT_EQ(answer.status, 200) << answer.networkError.toStdString();
    // All 8 * 1024 * 1024 = 8388608 bytes must arrive. Comparing sizes keeps a failure's message
    // short, where comparing the arrays would print them.
    EXPECT_EQ(answer.body.size(), body.size());
    // A client may retry when a connection closes on it, and a complete second answer would hide a
    // first one cut short.
    EXPECT_EQ(accepted, 1) << "the request was sent again";
}

TEST(MotoServer, CreatesAndListsABucket)
{
    // The number is padded to eight hex digits, so 42 gives "brelvo-smoke-0000002a". The test
    // leaves its bucket behind, and the random part keeps a later run on the same server from
    // meeting it.
    const QString bucket = QStringLiteral("brelvo-smoke-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QUrl url = motoEndpoint();
    // The bucket is named in the path, not in the host name, so no name lookup for a bucket's own
    // host is needed.
    url.setPath(QLatin1Char('/') + bucket);
    QNetworkRequest create(url);
    create.setRawHeader("Authorization", unsignedAuthorization(QStringLiteral("BRELVOTEST"), QStringLiteral("s3"), QStringLiteral("us-east-1")));
    create.setRawHeader("X-Amz-Date", "20260101T000000Z");
    create.setRawHeader("X-Amz-Content-Sha256", "UNSIGNED-PAYLOAD");
    ASSERT_EQ(sendBlocking(create, "PUT").status, 200);

    QNetworkRequest list(motoEndpoint());
    list.setRawHeader("Authorization", create.rawHeader("Authorization"));
    list.setRawHeader("X-Amz-Date", "20260101T000000Z");
    list.setRawHeader("X-Amz-Content-Sha256", "UNSIGNED-PAYLOAD");
    const HttpExchange listed = sendBlocking(list, "GET");
    EXPECT_EQ(listed.status, 200);
    // The answer is searched as raw text, without parsing its XML; the random name makes a chance
    // match unlikely.
    EXPECT_TRUE(listed.body.contains(bucket.toUtf8()));
}

namespace {
// An HttpFake with a single route, registered in the constructor so that it is there before a test
// asks for baseUrl(). A body that is not a JSON object comes back as an empty object.
class EchoFake : public HttpFake {
public:
    EchoFake()
    {
        handle(QHttpServerRequest::Method::Post, QStringLiteral("/echo"), [](const QHttpServerRequest& request) {
            return jsonResponse(QJsonDocument::fromJson(request.body()).object());
        });
    }
};
}  // namespace

TEST(HarnessPeers, HttpFakeRecordsAndAnswersTcpListenerRecords)
{
    EchoFake fake;
    QUrl url = fake.baseUrl();
    url.setPath(QStringLiteral("/echo"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const HttpExchange answered = sendBlocking(request, "POST", R"({"a":1})");
    EXPECT_EQ(answered.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(answered.body).object().value("a").toInt(), 1);
    url.setPath(QStringLiteral("/unknown"));
    EXPECT_EQ(sendBlocking(QNetworkRequest(url), "GET").status, 404);
    // Only the POST counts here, as the GET went to another path. This has to be an ASSERT,
    // because the next line calls front(), which needs a non-empty list.
    ASSERT_EQ(fake.requestsTo(QStringLiteral("/echo")).size(), 1);
    EXPECT_EQ(fake.requestsTo(QStringLiteral("/echo")).front().json().value("a").toInt(), 1);

    RecordingTcpListener printer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, printer.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Seven bytes: ESC, "@" and the five letters. The "@" is no hex digit, so it also ends the
    // \x1b escape.
    socket.write("\x1b@hello");
    socket.flush();
    ASSERT_TRUE(printer.waitForBytes(7));
    EXPECT_EQ(printer.received(), QByteArray("\x1b@hello"));
}
