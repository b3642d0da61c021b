/*
 * Checks the streaming transcription client from its signed address to the end of a session. The
 * presigned URL is compared with one that botocore signs for the same keys and time. The session
 * tests connect over TLS to a fake service in the same process, push PCM through a broadcast and
 * send back hand-built event stream frames. What the session reports is collected in the fixture,
 * and the tests wait on it because the socket traffic needs the event loop to run.
 */
#include "fake_clock.h"
#include "fake_transcribe_streaming.h"
#include "run_task.h"
#include "test_tls.h"

#include "features/ai/services/transcribe_streaming_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QUrlQuery>
#include <QtEndian>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The session token holds '/', '+' and '=', which have to be percent-encoded in the query, so an
// encoding slip shows up as a different signature.
const AwsCredentials temporaryKeys{"ASIAEXAMPLEKEY", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "FwoGZXIvYXdzEKT//token+/=",
                                   {}};

// The credentials are copied into the closure, so the source gives the same answer at each call
// and does not depend on the caller's object.
TranscribeStreamingClient::CredentialsSource keysOf(AwsCredentials credentials)
{
    return [credentials]() -> QCoro::Task<AwsCredentials> { co_return credentials; };
}

// botocore's query signer (not ours) signs the same request at the same moment.
QString botocorePresigned(const AwsCredentials& keys, const QString& host, const QDateTime& at)
{
    // The script goes through the signer's steps one by one because its usual entry point,
    // add_auth, would overwrite the timestamp with the current time. Here the time comes from the
    // fake clock. An empty token becomes None, so no token field is added for long-lived keys.
    const char* script = R"(
import json, sys
from botocore.auth import SigV4QueryAuth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials
r = json.load(sys.stdin)
request = AWSRequest(method="GET", url="wss://" + r["host"] + "/stream-transcription-websocket",
                     params={"language-code": "en-NZ", "media-encoding": "pcm", "sample-rate": "16000"})
request.context["timestamp"] = r["amzDate"]
signer = SigV4QueryAuth(Credentials(r["key"], r["secret"], r["token"] or None), "transcribe", r["region"], expires=300)
signer._modify_request_before_signing(request)
canonical = signer.canonical_request(request)
signature = signer.signature(signer.string_to_sign(request, canonical), request)
signer._inject_signature_to_request(request, signature)
print(request.url)
)";
    QProcess python;
    python.start("python3", {"-c", script});
    python.write(QJsonDocument(QJsonObject{{"host", host},
                                           {"amzDate", at.toUTC().toString("yyyyMMdd'T'HHmmss'Z'")},
                                           {"key", keys.accessKeyId},
                                           {"secret", keys.secretAccessKey},
                                           {"token", keys.sessionToken},
                                           {"region", "ap-southeast-2"}})
                     .toJson());
    // json.load reads to the end of its input, so the script would hang until the timeout if this
    // channel stayed open.
    python.closeWriteChannel();
    python.waitForFinished(60000);
    // If Python or botocore cannot run, the output is empty. The QUrl made from it is then
    // invalid, which the test asserts on before comparing.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// Fields are decoded and sorted by name, so two URLs compare equal whatever their field order or
// style of escaping. For a repeated name the last value wins.
QMap<QString, QString> queryOf(const QUrl& url)
{
    QMap<QString, QString> fields;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        fields.insert(key, value);
    return fields;
}

TEST(PresignedStreamingUrl, MatchesBotocoreWithAndWithoutASessionToken)
{
    test::FakeClock clock;
    for (const AwsCredentials& keys : {temporaryKeys, AwsCredentials{"AKIDLONGLIVED", "secret/with+chars", {}, {}}}) {
        TranscribeStreamingClient client(keysOf(keys), "ap-southeast-2", clock);
        const QUrl ours = test::runTask(client.presignedUrl());
        // The port belongs in the host because the host header is part of what is signed. Without
        // :8443 the two signatures would differ.
        const QUrl theirs(botocorePresigned(keys, "transcribestreaming.ap-southeast-2.amazonaws.com:8443", clock.nowUtc()));
        ASSERT_TRUE(theirs.isValid()) << "botocore did not sign";
        EXPECT_EQ(ours.scheme(), "wss");
        EXPECT_EQ(ours.authority(), "transcribestreaming.ap-southeast-2.amazonaws.com:8443");
        EXPECT_EQ(ours.path(), "/stream-transcription-websocket");
        // This comparison includes X-Amz-Signature, so it also proves that both sides signed the
        // same canonical request.
        EXPECT_EQ(queryOf(ours), queryOf(theirs));
        EXPECT_EQ(queryOf(ours).value("X-Amz-Expires"), "300");
        EXPECT_EQ(queryOf(ours).contains("X-Amz-Security-Token"), !keys.sessionToken.isEmpty());
        // The signature goes last, after the sorted, encoded fields.
        EXPECT_TRUE(ours.query(QUrl::FullyEncoded).startsWith("X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential="));
        EXPECT_TRUE(ours.query(QUrl::FullyEncoded).contains("&X-Amz-Signature="));
        EXPECT_TRUE(ours.query(QUrl::FullyEncoded).section('&', -1).startsWith("X-Amz-Signature="));
    }
}

class StreamingSession : public ::testing::Test {
protected:
    TranscribeStreamingClient client(const QString& host)
    {
        // The client trusts the fake service's test certificate. Its last argument collects errors
        // that are reported outside a session's own onError.
        return TranscribeStreamingClient(
            keysOf(temporaryKeys), "ap-southeast-2", clock, host,
            TranscribeStreamingClient::connectTrusting(test::TestTlsIdentity::shared().clientConfiguration()),
            [this](std::exception_ptr error) { uncaught.push_back(error); });
    }
    void listen(LiveTranscription& session)
    {
        session.listen({.onText = [this](const QString& text) { texts << text; },
                        .onError = [this](std::exception_ptr error) { errors.push_back(error); },
                        .onDone = [this] { done = true; }});
    }
    test::FakeClock clock;
    test::FakeTranscribeStreaming service;
    std::shared_ptr<Broadcast<QByteArray>> pcm = std::make_shared<Broadcast<QByteArray>>();
    QStringList texts;
    // Kept apart from uncaught, so a test can tell an error delivered to the listener from one
    // that was only reported while the session went on.
    std::vector<std::exception_ptr> errors;
    std::vector<std::exception_ptr> uncaught;
    bool done = false;
};

// A service frame with the given headers, sealed the way the codec seals its own.
QByteArray serviceFrame(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& payload)
{
    QByteArray head;
    for (const auto& [name, value] : headers) {
        // A header is a one-byte name length, the name, the type byte 7 for a string, a two-byte
        // big-endian value length and the value. For example, ":message-type" with "exception"
        // takes 1 + 13 + 1 + 2 + 9 = 26 bytes.
        head += char(name.size()) + name + char(7);
        QByteArray length(2, '\0');
        qToBigEndian(quint16(value.size()), length.data());
        head += length + value;
    }
    QByteArray frame(8, '\0');
    // The 16 bytes are two lengths and two checksums of four bytes each. The
    // LimitExceededException frame below has 67 bytes of headers and 9 of payload, so its total is
    // 92.
    qToBigEndian(quint32(16 + head.size() + payload.size()), frame.data());
    qToBigEndian(quint32(head.size()), frame.data() + 4);
    QByteArray crc(4, '\0');
    // The first checksum covers just the eight length bytes, so it must be taken before anything
    // is appended. The second covers all that precedes it, the first checksum included.
    qToBigEndian(crc32Of(frame), crc.data());
    frame += crc + head + payload;
    qToBigEndian(crc32Of(frame), crc.data());
    return frame + crc;
}

QByteArray transcriptFrame(const QString& words, bool partial)
{
    const QJsonObject result{{"IsPartial", partial}, {"Alternatives", QJsonArray{QJsonObject{{"Transcript", words}}}}};
    return serviceFrame({{":message-type", "event"}, {":event-type", "TranscriptEvent"}},
                        QJsonDocument(QJsonObject{{"Transcript", QJsonObject{{"Results", QJsonArray{result}}}}}).toJson());
}

TEST_F(StreamingSession, SendsEachChunkAsOneEventAndEmitsTheRunningText)
{
    TranscribeStreamingClient live = client(service.host());
    std::unique_ptr<LiveTranscription> session = live.transcribe(pcm);
    // The session connects only once it is listened to, and the broadcast does not keep this chunk
    // for it: the first event received below is the 3200-byte one.
    pcm->add("before anyone listened");
    EXPECT_TRUE(service.sessions().isEmpty());
    listen(*session);
    // Both conditions matter: a chunk added before the session has subscribed to the broadcast
    // would be lost.
    ASSERT_TRUE(test::waitUntil([&] { return service.isConnected() && pcm->listenerCount() == 1; }));
    const QUrl opened = service.sessions().first();
    EXPECT_EQ(opened.path(), "/stream-transcription-websocket");
    EXPECT_EQ(queryOf(opened).value("language-code"), "en-NZ");
    EXPECT_EQ(queryOf(opened).value("X-Amz-Security-Token"), temporaryKeys.sessionToken);

    pcm->add(QByteArray(3200, '\x02'));
    // An empty chunk must not be sent, because an empty event tells the service that the audio has
    // ended. That is why two events are expected from three chunks.
    pcm->add(QByteArray());
    pcm->add(QByteArray(640, '\x03'));
    ASSERT_TRUE(test::waitUntil([&] { return service.received().size() == 2; }));
    for (const auto& [frame, size] : {std::pair{service.received()[0], 3200}, std::pair{service.received()[1], 640}}) {
        const EventMessage event = decodeEventMessage(frame);
        EXPECT_EQ(event.headers.value(":event-type"), "AudioEvent");
        EXPECT_EQ(event.payload.size(), size);
    }

    // Each text handed on is the transcript of its own frame and replaces the one before. Nothing
    // is joined together.
    service.send(transcriptFrame("two", true));
    service.send(transcriptFrame("two flat", true));
    service.send(transcriptFrame("two flat whites", false));
    ASSERT_TRUE(test::waitUntil([&] { return texts.size() == 3; }));
    EXPECT_EQ(texts, (QStringList{"two", "two flat", "two flat whites"}));

    // The end of the audio is one empty event, before the service finishes.
    pcm->close();
    ASSERT_TRUE(test::waitUntil([&] { return service.received().size() == 3; }));
    EXPECT_TRUE(decodeEventMessage(service.received()[2]).payload.isEmpty());
    service.closeSession();
    EXPECT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_TRUE(errors.empty());
}

TEST_F(StreamingSession, TheServicesExceptionIsReportedAndTheSocketGoesOn)
{
    TranscribeStreamingClient live = client(service.host());
    std::unique_ptr<LiveTranscription> session = live.transcribe(pcm);
    listen(*session);
    ASSERT_TRUE(test::waitUntil([&] { return service.isConnected(); }));
    service.send(serviceFrame({{":message-type", "exception"}, {":exception-type", "LimitExceededException"}}, "slow down"));
    service.send(QByteArray("garbage that is no frame"));
    service.send(transcriptFrame("still here", false));
    // Frames arrive in order, so once the third one's text is here the two before it have been
    // dealt with, each adding one entry to uncaught.
    ASSERT_TRUE(test::waitUntil([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts.first(), "still here");
    EXPECT_EQ(uncaught.size(), 2u);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(done);
}

TEST_F(StreamingSession, CancellingClosesTheSocketAndStopsSending)
{
    TranscribeStreamingClient live = client(service.host());
    std::unique_ptr<LiveTranscription> session = live.transcribe(pcm);
    listen(*session);
    ASSERT_TRUE(test::waitUntil([&] { return service.isConnected() && pcm->listenerCount() == 1; }));
    session->cancel();
    // Unsubscribing happens within cancel itself, so it is checked without waiting. Closing the
    // socket takes a round trip, so that is waited for.
    EXPECT_EQ(pcm->listenerCount(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return !service.isConnected(); }));
    pcm->add(QByteArray(100, 'x'));
    // Cancelling is not a normal end, so onDone stays silent.
    EXPECT_FALSE(done);
}

TEST_F(StreamingSession, ARefusedConnectEndsTheStreamWithoutTheAddressSecrets)
{
    // Listening on port 0 picks a free port, and closing the server again leaves an address where
    // a connection is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    TranscribeStreamingClient live = client(host);
    std::unique_ptr<LiveTranscription> session = live.transcribe(pcm);
    listen(*session);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    // The error must have come by the time onDone is called, and the assertion keeps front() from
    // being read on an empty vector.
    ASSERT_EQ(errors.size(), 1u);
    try {
        std::rethrow_exception(errors.front());
    } catch (const LiveWordsConnectException& error) {
        const QString text = QString::fromUtf8(error.what());
        EXPECT_TRUE(text.contains("wss://" + host + "/stream-transcription-websocket")) << text.toStdString();
        // The match is case-sensitive: the first two are field names, while "token" is a piece of
        // the session token's value.
        for (const char* secret : {"X-Amz-Signature", "X-Amz-Security-Token", "token"})
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    }
    EXPECT_EQ(pcm->listenerCount(), 0);
}

TEST(PresignedSecrets, AreTakenOutOfAnyText)
{
    const QUrl url("wss://h:8443/stream-transcription-websocket?X-Amz-Security-Token=tok%2Fen&X-Amz-Signature=abc123");
    // The token stands here twice, escaped inside the URL and decoded as tok/en in the brackets.
    // Both spellings have to go, while the address without its query stays readable.
    const QString said = "failed to open " + url.toString() + " (token tok/en, signature abc123)";
    const QString clean = TranscribeStreamingClient::withoutPresignedSecrets(said, url);
    EXPECT_FALSE(clean.contains("abc123"));
    EXPECT_FALSE(clean.contains("tok/en"));
    EXPECT_FALSE(clean.contains("tok%2Fen"));
    EXPECT_TRUE(clean.contains("wss://h:8443/stream-transcription-websocket"));
}

}  // namespace
}  // namespace brelvo
