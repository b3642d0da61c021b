/*
 * Tests the transcription providers behind one interface: the one that runs Amazon Transcribe
 * jobs, the one that posts to the partner API, and the switch that picks between them. The
 * Transcribe provider runs against moto for the full path of upload, job, download and clean-up,
 * and against a scripted server for jobs that fail or never end. Network traffic runs in real
 * time, but polling and time limits follow a fake clock, so the helpers here wait for a provider
 * to reach a known point and then move the clock. Expected failures are compared by the message
 * shown to the user.
 */
#include "fake_clock.h"
#include "fake_lambda_service.h"
#include "http_fake.h"
#include "moto_bucket.h"
#include "peers.h"
#include "run_task.h"
#include "signed_in_session.h"

#include "core/clients/partner_api_client.h"
#include "features/ai/services/transcription_provider.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// The file is closed when this returns, so its bytes are on disk before a provider reads them. The
// name is fixed, so a second clip in the same directory replaces the first, and the directory must
// outlive the clip.
AudioClip writeClip(const QTemporaryDir& dir, const QByteArray& bytes, const QString& mimeType = "audio/wav")
{
    const QString path = dir.filePath("clip.wav");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return AudioClip{path, mimeType, 16000};
}

QByteArray transcriptJson(const QString& text)
{
    return QJsonDocument(QJsonObject{{"jobName", "x"},
                                     {"results", QJsonObject{{"transcripts", QJsonArray{QJsonObject{{"transcript", text}}}}}}})
        .toJson();
}

TranscribeAwsProvider::CredentialsSource testKeys()
{
    return []() -> QCoro::Task<AwsCredentials> { co_return AwsCredentials{"BRELVOTEST", "secret", {}, {}}; };
}

// Drives `task`, moving the fake clock on by the poll interval whenever the provider waits for it.
template <typename T>
T runPolling(QCoro::Task<T> task, test::FakeClock& clock, const std::function<void()>& atFirstWait = {})
{
    // Optional, so that T needs no default constructor and a failed task leaves it empty.
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    // Named: the coroutine keeps a pointer to its lambda, which must outlive it.
    auto drive = [&]() -> QCoro::Task<void> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            // An exception is kept and rethrown after the loop, so that done is set either way and
            // the loop can end.
            error = std::current_exception();
        }
        done = true;
    };
    // The task starts running here, up to its first suspension. It is held in a variable because
    // the loop below goes on driving it.
    auto driver = drive();
    bool waited = false;
    while (!done) {
        // Only a wait of exactly two seconds counts as the polling wait, so the clock is not moved
        // while some other deadline, such as a request's, is the next one due. The 20 s limit is
        // real time and keeps a stuck provider from hanging the test.
        if (!test::waitUntil([&] { return done || clock.nextDueIn() == Clock::Duration(2s); }, 20s))
            throw std::runtime_error("the provider neither finished nor waited to poll");
        if (done)
            break;
        // The hook runs once, while the job is waiting. That is the one point where a test can see
        // the upload and the job before the clean-up removes them.
        if (!waited && atFirstWait)
            atFirstWait();
        waited = true;
        clock.advance(2s);
    }
    if (error)
        std::rethrow_exception(error);
    // Reached only if no exception was stored, so the value has been set.
    return std::move(*value);
}

// Catches TranscriptionException alone. Another exception type passes through and fails the test,
// and a run that throws nothing is recorded as a failure as well as returning an empty message.
template <typename F>
QString failureOf(F run)
{
    try {
        run();
    } catch (const TranscriptionException& error) {
        return error.userMessage();
    }
    ADD_FAILURE() << "no TranscriptionException";
    return {};
}

// ---- Against moto_server's Transcribe and S3

class TranscribeOnMoto : public ::testing::Test {
protected:
    // Job names come from the clock and moto is shared by the tests running beside this one:
    // each process starts at its own microsecond.
    TranscribeOnMoto() { clock.advance(std::chrono::microseconds(QCoreApplication::applicationPid() % 1000000)); }
    // The provider is kept in a member because its clean-up can go on after the result is in, and
    // the tests wait for that. A second call destroys the one before, so an earlier reference must
    // not be used any more.
    TranscribeAwsProvider& provider(std::optional<QString> site = QStringLiteral("s1"))
    {
        m_provider = std::make_unique<TranscribeAwsProvider>(
            TranscribeAwsProvider::Options{.region = "us-east-1",
                                           .bucket = bucket.name(),
                                           .currentSiteId = [site] { return site; },
                                           .credentials = testKeys(),
                                           .endpoint = test::motoEndpoint()},
            clock);
        return *m_provider;
    }
    // Must be read before the transcription runs. The job is named from the clock at its start,
    // and a single poll moves the clock on by 2,000,000 microseconds, which would give another
    // name.
    QString stem() const { return QStringLiteral("dictation-") + QString::number(clock.nowMicros()); }
    // Asks moto directly, not through the provider. When the job does not exist the answer has no
    // TranscriptionJob, so the result is an empty object, which the clean-up check relies on.
    QJsonObject job(const QString& name) const
    {
        QNetworkRequest request(test::motoEndpoint());
        request.setRawHeader("Authorization", test::unsignedAuthorization("BRELVOTEST", "transcribe", "us-east-1"));
        request.setRawHeader("X-Amz-Target", "Transcribe.GetTranscriptionJob");
        request.setRawHeader("Content-Type", "application/x-amz-json-1.1");
        const auto answer = test::sendBlocking(request, "POST", QJsonDocument(QJsonObject{{"TranscriptionJobName", name}}).toJson());
        return QJsonDocument::fromJson(answer.body).object().value("TranscriptionJob").toObject();
    }

    QTemporaryDir dir;
    test::FakeClock clock;
    test::MotoBucket bucket;
    // Declared last, so it is destroyed first, while the clock it uses still exists.
    std::unique_ptr<TranscribeAwsProvider> m_provider;
};

TEST_F(TranscribeOnMoto, UploadsUnderTheSiteReadsTheTranscriptBackAndCleansUp)
{
    const QByteArray audio = QByteArray("RIFF") + QByteArray(200, 'a');
    const AudioClip clip = writeClip(dir, audio);
    const QString name = stem();
    // moto writes no transcript: it is seeded where the job's output key points.
    bucket.put("dictation/s1/" + name + ".json", transcriptJson("  two flat whites \n"));
    QJsonObject started;
    QStringList keysWhileRunning;
    // The hook records the job and the bucket during the first polling wait. Afterwards both would
    // be gone.
    const TranscriptionResult result = runPolling(provider().transcribe(clip, "en-NZ"), clock, [&] {
        started = job(name);
        keysWhileRunning = bucket.keys();
    });
    EXPECT_EQ(result.text, "two flat whites");
    EXPECT_TRUE(keysWhileRunning.contains("dictation/s1/" + name + ".wav")) << keysWhileRunning.join(',').toStdString();
    EXPECT_EQ(started.value("MediaFormat").toString(), "wav");
    EXPECT_EQ(started.value("LanguageCode").toString(), "en-NZ");
    EXPECT_EQ(started.value("Media").toObject().value("MediaFileUri").toString(),
              "s3://" + bucket.name() + "/dictation/s1/" + name + ".wav");

    // The result can arrive before the clean-up has finished, so these checks wait. An empty
    // bucket means that the seeded transcript was deleted too, not just the upload.
    EXPECT_TRUE(test::waitUntil([&] { return bucket.keys().isEmpty(); })) << bucket.keys().join(',').toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return job(name).isEmpty(); })) << "the job was not deleted";
}

TEST_F(TranscribeOnMoto, AFailedDownloadIsWrappedAndTheUploadIsStillDeleted)
{
    const AudioClip clip = writeClip(dir, QByteArray(100, 'b'));
    const QString name = stem();
    QStringList keysWhileRunning;
    const QString message = failureOf([&] {
        // No transcript is seeded here, so the job completes but reading its output fails with
        // NoSuchKey. Without a site the keys sit directly under "dictation/".
        runPolling(provider(std::nullopt).transcribe(clip), clock, [&] { keysWhileRunning = bucket.keys(); });
    });
    EXPECT_TRUE(message.startsWith("transcription failed: ") && message.contains("NoSuchKey")) << message.toStdString();
    EXPECT_EQ(keysWhileRunning, QStringList{"dictation/" + name + ".wav"});
    EXPECT_TRUE(test::waitUntil([&] { return bucket.keys().isEmpty(); })) << bucket.keys().join(',').toStdString();
}

TEST_F(TranscribeOnMoto, WithoutABucketNothingIsUploaded)
{
    const AudioClip clip = writeClip(dir, QByteArray(100, 'c'));
    m_provider = std::make_unique<TranscribeAwsProvider>(
        TranscribeAwsProvider::Options{.region = "us-east-1", .bucket = "", .credentials = testKeys(),
                                       .endpoint = test::motoEndpoint()},
        clock);
    // Plain runTask is enough, since the settings are checked before there is any job to poll for.
    EXPECT_EQ(failureOf([&] { test::runTask(m_provider->transcribe(clip)); }),
              "S3_VOICE_SAMPLES / region not set — Transcribe uploads the clip to the voice-samples bucket and reads its "
              "output back from it.");
}

TEST_F(TranscribeOnMoto, AnUnreadableClipFailsAsItIsAndUploadsNothing)
{
    const AudioClip missing{dir.filePath("gone.wav"), "audio/wav", 16000};
    // A clip that cannot be read keeps its own exception type and is not turned into a
    // TranscriptionException, so callers can tell it from a service failure.
    EXPECT_THROW(test::runTask(provider().transcribe(missing)), AudioClipReadException);
    EXPECT_TRUE(bucket.keys().isEmpty());
}

// ---- A job that never finishes, or fails, from a scripted Transcribe

class ScriptedTranscribe : public test::HttpFake {
public:
    explicit ScriptedTranscribe(QJsonObject jobAnswer) : m_job(std::move(jobAnswer))
    {
        // Transcribe's operations are all POSTs to "/" and differ only in the X-Amz-Target header.
        // A status check gets the same scripted job each time, and other operations get an empty
        // object.
        handle(QHttpServerRequest::Method::Post, "/", [this](const QHttpServerRequest& request) {
            const QByteArray target = request.value("X-Amz-Target");
            if (target == "Transcribe.GetTranscriptionJob") {
                ++statusChecks;
                // Holds fake time, so the gap between checks can be compared exactly. Without a
                // call to watchClock it records zeros.
                checkedAt.push_back(m_clock ? m_clock->nowMicros() : 0);
                return jsonResponse(QJsonObject{{"TranscriptionJob", m_job}});
            }
            return jsonResponse({});
        });
    }
    void watchClock(Clock& clock) { m_clock = &clock; }
    void acceptObject(const QString& path)
    {
        // PUT serves the upload and DELETE the clean-up. GET is left out because none of the
        // scripted jobs completes, so no transcript is fetched.
        for (const auto method : {QHttpServerRequest::Method::Put, QHttpServerRequest::Method::Delete})
            handle(method, path, [](const QHttpServerRequest&) { return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok); });
    }

    int statusChecks = 0;
    std::vector<qint64> checkedAt;

private:
    QJsonObject m_job;
    Clock* m_clock = nullptr;
};

struct StuckCase {
    const char* name;
    QJsonObject job;
    const char* message;
    // The number of status requests expected before the provider gives up. A job that never ends
    // is checked 45 times from 0 to 88 s in steps of two, and once more at 90 s, which makes 46.
    int checks;
};

class StuckJob : public ::testing::TestWithParam<StuckCase> {};

TEST_P(StuckJob, EndsWithItsMessage)
{
    QTemporaryDir dir;
    test::FakeClock clock;
    ScriptedTranscribe fake(GetParam().job);
    fake.watchClock(clock);
    // The object paths have to be known before the run, so the name is worked out while the clock
    // still stands at its starting time.
    const QString name = QStringLiteral("dictation-") + QString::number(clock.nowMicros());
    fake.acceptObject("/voice/dictation/" + name + ".wav");
    fake.acceptObject("/voice/dictation/" + name + ".json");
    TranscribeAwsProvider provider({.region = "us-east-1", .bucket = "voice", .credentials = testKeys(),
                                    .endpoint = fake.baseUrl()},
                                   clock);
    const AudioClip clip = writeClip(dir, QByteArray(10, 'd'));
    EXPECT_EQ(failureOf([&] { runPolling(provider.transcribe(clip), clock); }), GetParam().message);
    EXPECT_EQ(fake.statusChecks, GetParam().checks);
    // The second check comes one polling interval after the first, two seconds in microseconds.
    // Jobs that fail at the first check have no second one to compare.
    if (fake.checkedAt.size() > 1)
        EXPECT_EQ(fake.checkedAt[1] - fake.checkedAt[0], 2'000'000);
    // The clean-up still ran: both objects and the job.
    EXPECT_TRUE(test::waitUntil([&] {
        // The output path sees one request, its deletion, and deleting the job comes last. Waiting
        // for that last request also keeps the fake server alive until the clean-up is through.
        return fake.requestsTo("/voice/dictation/" + name + ".json").size() == 1
            && fake.requests().back().header("X-Amz-Target") == "Transcribe.DeleteTranscriptionJob";
    }));
}

// A job without a status counts as still running and ends in the same time-out. A failed one ends
// at its first check, with a stand-by wording when the service gives no reason.
INSTANTIATE_TEST_SUITE_P(
    Transcribe, StuckJob,
    ::testing::Values(
        // Checks at 0, 2, … 88 s wait on; the one at 90 s gives up.
        StuckCase{"InProgress", QJsonObject{{"TranscriptionJobStatus", "IN_PROGRESS"}}, "Transcribe job timed out after 90s", 46},
        StuckCase{"NoStatus", QJsonObject{}, "Transcribe job timed out after 90s", 46},
        StuckCase{"FailedWithReason", QJsonObject{{"TranscriptionJobStatus", "FAILED"}, {"FailureReason", "bad audio"}},
                  "Transcribe job failed: bad audio", 1},
        StuckCase{"FailedWithoutReason", QJsonObject{{"TranscriptionJobStatus", "FAILED"}},
                  "Transcribe job failed: unknown reason", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Pure parts

TEST(TranscribeOutput, TakesTheFirstTranscriptTrimmedOrNothing)
{
    // Valid JSON of an unexpected shape gives an empty text at whatever level the shape breaks
    // off, a bare string included. Only input that is not JSON at all throws.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"results":{"transcripts":[{"transcript":" milk two litres "}]}})", "milk two litres"},
        {R"({"results":{"transcripts":[]}})", ""},
        {R"({"results":{"transcripts":[{}]}})", ""},
        {R"({"results":{"transcripts":["text"]}})", ""},
        {R"({"results":[]})", ""},
        {R"([1,2])", ""},
        {R"("just text")", ""}};
    for (const auto& [json, text] : cases)
        EXPECT_EQ(TranscribeAwsProvider::parseTranscript(json), text) << json;
    EXPECT_THROW(TranscribeAwsProvider::parseTranscript("not json"), FormatException);
}

TEST(TranscribeMedia, ExtensionAndFormatByTypeWhateverItsCase)
{
    // The columns are type, file extension and the format name given to Transcribe. The last two
    // differ for m4a, whose format is mp4. A type that is not known falls back to wav.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"AUDIO/X-M4A", "m4a", "mp4"}, {"audio/mp4", "m4a", "mp4"}, {"audio/mpeg", "mp3", "mp3"},
        {"audio/flac", "flac", "flac"}, {"audio/ogg", "ogg", "ogg"}, {"audio/webm", "webm", "webm"},
        {"audio/wav", "wav", "wav"},    {"text/plain", "wav", "wav"}};
    for (const auto& [type, extension, format] : cases) {
        const auto media = TranscribeAwsProvider::formatForMimeType(type);
        EXPECT_EQ(media.extension, extension) << type;
        EXPECT_EQ(media.format, format) << type;
    }
    EXPECT_EQ(TranscribeAwsProvider::toLanguageCode("en-NZ"), "en-NZ");
    // Language codes, unlike media types, are matched with their case: "en-nz" is not recognised
    // and falls back to en-AU.
    EXPECT_EQ(TranscribeAwsProvider::toLanguageCode("en-nz"), "en-AU");
    // An empty site and no site mean the same, so the prefix never ends in a bare slash.
    EXPECT_EQ(TranscribeAwsProvider::prefixForSiteId(QString()), "dictation");
    EXPECT_EQ(TranscribeAwsProvider::prefixForSiteId(std::nullopt), "dictation");
    EXPECT_EQ(TranscribeAwsProvider::prefixForSiteId(QString("s1")), "dictation/s1");
}

// ---- The partner API's speech endpoint

class Whisper : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.serve("/stt");
        s.signIn();
        // The fake service checks signatures, so it needs the same credentials the client will
        // sign with. They exist only after signing in, which fixes the order of these steps.
        fake.acceptCredentials(test::runTask(s.provider.retrieve()));
    }
    // Runs after every test of this fixture, so a badly signed request fails the test even if its
    // own expectations hold.
    void TearDown() override { EXPECT_TRUE(fake.signatureProblems().isEmpty()) << fake.signatureProblems().join('\n').toStdString(); }

    QTemporaryDir dir;
    test::SignedInSession s;
    test::FakeLambdaService fake;
    // The client reads this through a callback, so a test can change the address between two calls
    // without building a new client.
    QString base = fake.baseUrl().toString();
    PartnerApiClient client{s.provider, [this] { return base; }, s.clock};
    WhisperTranscriptionProvider whisper{client, s.clock};
};

TEST_F(Whisper, PostsTheClipWithItsLanguageAndTrimsTheText)
{
    fake.answerNext(200, R"({"text":"  two litres of milk  "})");
    const AudioClip clip = writeClip(dir, "RIFFdata");
    EXPECT_EQ(test::runTask(whisper.transcribe(clip)).text, "two litres of milk");
    ASSERT_EQ(fake.requests().size(), 1);
    const test::RecordedRequest& sent = fake.requests()[0];
    EXPECT_EQ(sent.path, "/stt");
    // The language is sent as the bare code, without a region.
    EXPECT_EQ(sent.query.queryItemValue("language"), "en");
    EXPECT_EQ(sent.body, "RIFFdata");
    EXPECT_EQ(sent.header("content-type"), "audio/wav");
}

TEST_F(Whisper, FailuresSayWhatWentWrong)
{
    const AudioClip clip = writeClip(dir, "RIFF");
    fake.answerNext(502, "bad gateway", "text/plain");
    EXPECT_EQ(failureOf([&] { test::runTask(whisper.transcribe(clip)); }), "transcription returned 502: bad gateway");

    // A JSON answer that is not an object counts as no text, while a body that is not JSON throws
    // FormatException. The two must not be treated alike.
    fake.answerNext(200, R"(["not an object"])");
    EXPECT_EQ(test::runTask(whisper.transcribe(clip)).text, "");
    fake.answerNext(200, "plain words");
    EXPECT_THROW(test::runTask(whisper.transcribe(clip)), FormatException);

    // With no address set the message names the missing setting and no request is needed to find
    // out.
    base.clear();
    EXPECT_EQ(failureOf([&] { test::runTask(whisper.transcribe(clip)); }),
              "PARTNER_API_URL not set — dictation is not set up on this build.");

    // Nothing is expected to listen on port 1, so this stands for a connection that fails, as
    // opposed to an answer with an error status.
    base = "http://127.0.0.1:1";
    EXPECT_TRUE(
        failureOf([&] { test::runTask(whisper.transcribe(clip)); }).startsWith("transcription request failed: "));
}

TEST_F(Whisper, NoAnswerWithin45SecondsIsATimeOut)
{
    fake.stallNext();
    const AudioClip clip = writeClip(dir, "RIFF");
    std::optional<QString> message;
    // The closure is named because the coroutine refers to it while suspended, so it has to live
    // until the call has ended.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await whisper.transcribe(clip);
        } catch (const TranscriptionException& error) {
            message = error.userMessage();
        }
    };
    auto running = run();
    // The clock moves only after the request has reached the server. Moved earlier, it could pass
    // the deadline before the request was under way.
    ASSERT_TRUE(test::waitUntil([&] { return fake.requests().size() == 1; }));
    s.clock.advance(45s);
    ASSERT_TRUE(test::waitUntil([&] { return message.has_value(); }));
    EXPECT_EQ(*message, "no answer after 45s. Check the internet connection.");
    // The request ran out on its own deadline at the same moment: its end is queued, and must
    // arrive before the client goes.
    QCoreApplication::processEvents();
}

// ---- Chosen by the setting

class Scripted : public TranscriptionProvider {
public:
    explicit Scripted(QString text) : m_text(std::move(text)) {}
    QCoro::Task<TranscriptionResult> transcribe(AudioClip, QString languageCode) override
    {
        // Notes the language of each call, so the length of the list also tells how often this
        // provider was chosen.
        languages << languageCode;
        co_return TranscriptionResult{m_text};
    }
    QStringList languages;

private:
    QString m_text;
};

TEST(SwitchingTranscription, WhisperOnlyWhenTheSettingSaysSoReadAtEachCall)
{
    auto whisper = std::make_shared<Scripted>("from whisper");
    auto aws = std::make_shared<Scripted>("from transcribe");
    QString setting = "whisper";
    // The setting is captured by reference and read at each call, so the loop below can change it
    // without building a new switch.
    SwitchingTranscriptionProvider switching(whisper, aws, [&] { return setting; });
    EXPECT_EQ(test::runTask(switching.transcribe({})).text, "from whisper");
    // Only the exact word "whisper" selects that provider. An empty setting or a capital letter
    // goes to Transcribe.
    for (const char* other : {"aws", "", "Whisper"}) {
        setting = other;
        EXPECT_EQ(test::runTask(switching.transcribe({})).text, "from transcribe") << other;
    }
    // One entry proves that the later calls did not reach this provider. It also shows that en-AU
    // is passed on when the caller names no language.
    EXPECT_EQ(whisper->languages, QStringList{"en-AU"});
}

}  // namespace
}  // namespace brelvo
