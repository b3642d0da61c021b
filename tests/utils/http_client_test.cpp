/*
 * Runs the HTTP client against servers on the local machine and checks how a request can end: with
 * an answer of whatever status, a transport failure, a timeout or a cancellation. One fake server
 * answers with a 401; a second listener accepts and stays silent, which keeps requests open for
 * the deadline, parallelism and cancel tests. Tasks run through runTask, or are started directly
 * and watched with waitUntil where the test must act while they are pending. The provider tests
 * check how long a shared client lives.
 */
#include "http_fake.h"
#include "run_task.h"
#include "tcp_listener.h"

#include "base/di/provider_container.h"
#include "core/clients/http_client_provider.h"
#include "core/session/current_session.h"
#include "core/sync/sync_coordinator.h"
#include "utils/http_client.h"

#include <QPointer>
#include <QTcpServer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {
class AnsweringFake : public test::HttpFake {
public:
    AnsweringFake()
    {
        handle(QHttpServerRequest::Method::Post, QStringLiteral("/refused"), [](const QHttpServerRequest&) {
            return jsonResponse({{"code", "SESSION_INVALID"}}, QHttpServerResponse::StatusCode::Unauthorized);
        });
    }
};

QUrl urlAt(const QUrl& base, const QString& path)
{
    QUrl url = base;
    url.setPath(path);
    return url;
}
}  // namespace

TEST(HttpClient, ReturnsEveryAnswerWhateverItsStatusWithTheUserAgent)
{
    AnsweringFake fake;
    HttpClient client;
    const HttpResponse response =
        test::runTask(client.send(QNetworkRequest(urlAt(fake.baseUrl(), "/refused")), "POST", "{}", 5s));
    // An error status is a normal result for the caller to inspect; exceptions are kept for
    // requests that got no answer.
    EXPECT_EQ(response.status, 401);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_TRUE(response.body.contains("SESSION_INVALID"));
    EXPECT_TRUE(response.header("content-type").contains("json"));
    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.requests().front().header("User-Agent"), QByteArray("Brelvo Agent"));
}

TEST(HttpClient, APeerThatIsNotThereIsATransportFailureNamingTheCause)
{
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of this block,
        // leaving a port number on which the listener is gone, so the connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    HttpClient client;
    try {
        test::runTask(client.send(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort))), "GET",
                                  {}, 5s));
        FAIL() << "no exception";
    } catch (const HttpTransportException& error) {
        const QString text = QString::fromUtf8(error.what()).toLower();
        EXPECT_TRUE(text.startsWith("clientexception: ")) << error.what();
        EXPECT_TRUE(text.contains("connection refused")) << error.what();
    }
}

TEST(HttpClient, APeerThatNeverAnswersEndsAtTheDeadline)
{
    test::RecordingTcpListener silent;   // accepts, reads, never answers
    HttpClient client;
    EXPECT_THROW(test::runTask(client.send(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/slow").arg(silent.port()))),
                                           "POST", "{}", 150ms)),
                 TimeoutException);
    // The request line did reach the peer, so the deadline ran out while waiting for the answer
    // and not while connecting.
    EXPECT_TRUE(silent.received().startsWith("POST /slow"));
}

// Qt alone would hold the seventh and later requests to one host back until one of six ended.
// As many as the change queue sends at once must all be out, or its window only waits here.
TEST(HttpClient, MoreThanSixRequestsToOneHostAreOnTheWireTogether)
{
    test::RecordingTcpListener silent;
    HttpClient client;
    CancellationSource cancel;
    // At least ten are sent even if the provider names a smaller number, so the count is above
    // Qt's limit of six.
    const int requests = std::max(10, ProviderContainer().read(syncSendsInFlightProvider));
    int ended = 0;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/slow").arg(silent.port()));
    std::vector<QCoro::Task<void>> sends;
    // Everything is handed over as parameters because a coroutine keeps those in its own frame,
    // while captures would vanish with the temporary lambda. The counter is a reference, so it is
    // declared before the tasks and outlives them.
    for (int i = 0; i < requests; ++i)
        sends.push_back([](HttpClient& http, QUrl at, CancellationToken token, int& done) -> QCoro::Task<void> {
            try {
                co_await http.send(QNetworkRequest(at), "POST", "{}", 30s, token);
            } catch (const RequestCancelledException&) {
            }
            ++done;
        }(client, url, cancel.token(), ended));
    // No request is answered, so none makes room for another; the full count can be reached only
    // if all are open together.
    EXPECT_TRUE(test::waitUntil([&] { return silent.connectionCount() == requests; }));
    cancel.cancel();
    EXPECT_TRUE(test::waitUntil([&] { return ended == requests; }));
}

// Work whose owner goes is cancelled from the owner's destructor: it must unwind there, while the
// owner is whole, not later from the event loop into an owner that has gone.
TEST(HttpClient, ACancelledRequestEndsInsideTheCancel)
{
    test::RecordingTcpListener silent;
    HttpClient client;
    CancellationSource cancel;
    QString ended;
    auto waiting = [](HttpClient& http, QUrl at, CancellationToken token, QString& end) -> QCoro::Task<void> {
        try {
            co_await http.send(QNetworkRequest(at), "POST", "{}", 30s, token);
            end = QStringLiteral("answered");
        } catch (const RequestCancelledException& error) {
            end = QString::fromUtf8(error.what());
        }
    }(client, QUrl(QStringLiteral("http://127.0.0.1:%1/slow").arg(silent.port())), cancel.token(), ended);
    ASSERT_TRUE(test::waitUntil([&] { return silent.connectionCount() == 1; }));
    cancel.cancel();
    // No event loop turn lies between the cancel and these checks, so they fail if the coroutine
    // is merely scheduled to resume.
    EXPECT_TRUE(ended.startsWith("Request cancelled")) << ended.toStdString();
    EXPECT_TRUE(waiting.isReady());
}

TEST(HttpClientProvider, OneClientPerServiceClosedWithTheContainer)
{
    AnsweringFake fake;
    const QString base = fake.baseUrl().toString() + QLatin1Char('/');
    auto container = std::make_unique<ProviderContainer>();
    HttpClient& first = container->read(httpClientProvider(base));
    EXPECT_EQ(&first, &container->read(httpClientProvider(base)));
    EXPECT_NE(&first, &container->read(httpClientProvider(QStringLiteral("https://terminal.example/"))));
    const HttpResponse answered =
        test::runTask(first.send(QNetworkRequest(urlAt(fake.baseUrl(), "/refused")), "POST", "{}", 5s));
    EXPECT_EQ(answered.status, 401);
    // The reference taken above dangles from here on and must not be used.
    container.reset();   // disposes every member without touching freed clients
}

TEST(HttpClientProvider, ChoosingAnotherSiteClosesTheClients)
{
    ProviderContainer container;
    const QString base = QStringLiteral("https://terminal.example/");
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("site-a"));
    // A QPointer turns null when its object is destroyed, so it can be tested afterwards where a
    // plain pointer could not.
    const QPointer<QNetworkAccessManager> first = container.read(httpClientProvider(base)).getClient();
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("site-b"));
    // Reading again before the check makes it hold whether the old client goes at the change of
    // site or when the provider is next read.
    container.read(httpClientProvider(base));
    EXPECT_TRUE(first.isNull());   // the first site's client is gone
}
