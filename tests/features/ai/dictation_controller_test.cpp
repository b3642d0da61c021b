/*
 * Runs the dictation controller in a provider container whose microphone, clock, batch transcriber
 * and live-word server are test doubles. The fixture builds that container in make() and listens
 * to the controller, storing the states it publishes in order. A typical test then records a fed
 * tone, may push live words through the local streaming server, and stops or cancels. Results are
 * read from the returned text, the current state, the calls the batch double noted and the files
 * left in the recordings folder. make() must come before any use of the controller, because the
 * container does not exist until then.
 */
#include "fake_clock.h"
#include "fake_transcribe_streaming.h"
#include "fed_microphone.h"
#include "run_task.h"
#include "signed_in_session.h"
#include "test_tls.h"

#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "core/session/auth_providers.h"
#include "core/storage/local_database.h"
#include "features/ai/ai_module.h"
#include "features/ai/services/dictation_controller.h"
#include "features/ai/services/transcribe_streaming_client.h"
#include "features/ai/services/transcription_provider.h"
#include "utils/logging_providers.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The batch provider as the test scripts it: a text, a failure, or an answer held back.
class ScriptedBatch : public TranscriptionProvider {
public:
    // Notes the call before it can suspend or throw, so a test can wait on clips to learn that the
    // controller has reached the batch step.
    QCoro::Task<TranscriptionResult> transcribe(AudioClip clip, QString languageCode) override
    {
        clips << clip.path;
        languages << languageCode;
        // Sampled during the call, since the controller has deleted the recording by the time a
        // test could look.
        fileExisted = QFileInfo::exists(clip.path);
        if (held) {
            // The value set on held becomes the transcript; on this path text and failure are not
            // consulted.
            const QString late = co_await *held;
            co_return TranscriptionResult{late};
        }
        if (failure)
            throw TranscriptionException(*failure);
        co_return TranscriptionResult{text};
    }

    QString text;
    // When set, transcribe() throws this message instead of returning text.
    std::optional<QString> failure;
    std::shared_ptr<SharedResult<QString>> held;
    QStringList clips;
    QStringList languages;
    bool fileExisted = false;
};

// Builds one message in the AWS event stream framing: total length, header length, a checksum of
// those two, the headers, the JSON payload, and a checksum of everything before it. Integers are
// big-endian.
QByteArray liveWordsFrame(const QString& words, bool partial)
{
    // A header is a one-byte name length, the name, type 7 for a string, a two-byte value length
    // and the value. ":message-type" with "event" takes 1 + 13 + 1 + 2 + 5 = 22 bytes.
    auto header = [](const QByteArray& name, const QByteArray& value) {
        QByteArray length(2, '\0');
        qToBigEndian(quint16(value.size()), length.data());
        return char(name.size()) + name + char(7) + length + value;
    };
    const QByteArray head = header(":message-type", "event") + header(":event-type", "TranscriptEvent");
    const QJsonObject result{{"IsPartial", partial}, {"Alternatives", QJsonArray{QJsonObject{{"Transcript", words}}}}};
    const QByteArray payload =
        QJsonDocument(QJsonObject{{"Transcript", QJsonObject{{"Results", QJsonArray{result}}}}}).toJson();
    QByteArray frame(8, '\0');
    // The 16 covers the two lengths and the two checksums, four bytes each. With 52 bytes of
    // headers and a 100-byte payload the total is 168.
    qToBigEndian(quint32(16 + head.size() + payload.size()), frame.data());
    qToBigEndian(quint32(head.size()), frame.data() + 4);
    QByteArray crc(4, '\0');
    // Must be taken while frame holds just the two lengths, as this checksum covers nothing else.
    qToBigEndian(crc32Of(frame), crc.data());
    frame += crc + head + payload;
    // The first checksum is already copied into frame, so the buffer can be reused. This one also
    // covers the headers and payload, so it has to follow the append.
    qToBigEndian(crc32Of(frame), crc.data());
    return frame + crc;
}

class Dictation : public ::testing::Test {
protected:
    // Puts liveSetting into the sign-in service's settings before signing in, then builds the
    // container. Tests pass "transcribe" to get live words; the default leaves them off.
    void make(const QString& liveSetting = "off")
    {
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert("liveSttProvider", liveSetting);
        s.service.setSettings(settings);
        s.signIn();
        // The credential provider and clock belong to the fixture, so their shared pointers get
        // deleters that do nothing; an ordinary deleter would free a member object.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            awsCredentialProviderProvider.overrideWithValue(
                std::shared_ptr<AwsCredentialProvider>(&s.provider, [](AwsCredentialProvider*) {})),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&s.clock, [](Clock*) {})),
            audioRecordingServiceProvider.overrideWith([this](Ref&) {
                // The microphone shares its state with mic, which lets a test feed sound and check
                // running after the service has taken ownership of the microphone itself.
                return std::make_unique<AudioRecordingService>(std::make_unique<test::FedMicrophone>(mic),
                                                               [this] { return documents.path(); }, s.clock);
            }),
            transcriptionProviderProvider.overrideWithValue(std::static_pointer_cast<TranscriptionProvider>(batch)),
            liveTranscriberProvider.overrideWith([this](Ref&) {
                // liveHost is read when this factory runs, so a test that wants another host must
                // change it before the live client is built. The client is given the test TLS
                // identity's configuration to accept the local server.
                return std::make_unique<TranscribeStreamingClient>(
                    awsClientCredentialsSource(&s.provider), "ap-southeast-2", s.clock, liveHost,
                    TranscribeStreamingClient::connectTrusting(test::TestTlsIdentity::shared().clientConfiguration()));
            })});
        // Besides filling seen, this subscription stands for the open screen: dropping it is how a
        // test leaves the screen.
        watching = container->listen(dictationControllerProvider, [this](const DictationState& next) { seen << next; });
    }
    DictationController& controller() { return container->read(dictationControllerProvider.notifier()); }
    const DictationState& state() { return container->read(dictationControllerProvider); }
    // Also empty when the folder was never created, because listing a missing directory yields no
    // entries.
    QStringList recordings() const
    {
        return QDir(documents.filePath("voice_dictation")).entryList(QDir::Files);
    }
    // Feeds a tone because a recording with no sound is not saved. A failed ASSERT here returns
    // from this helper alone, and the calling test carries on.
    void record()
    {
        test::runTask(controller().start());
        ASSERT_EQ(state().status, DictationStatus::recording);
        mic->feed(test::tonePcm(0.5));
    }

    QTemporaryDir documents;
    test::SignedInSession s;
    std::shared_ptr<test::FedMicrophoneState> mic = std::make_shared<test::FedMicrophoneState>();
    std::shared_ptr<ScriptedBatch> batch = std::make_shared<ScriptedBatch>();
    test::FakeTranscribeStreaming streaming;
    // Initialised from streaming, which therefore has to be declared first.
    QString liveHost = streaming.host();
    // Declared after the session it borrows from, so it is destroyed before the provider and clock
    // are.
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription watching;
    // Keeps passing states that state() can no longer show once a call has finished.
    QList<DictationState> seen;
};

// The expected values fit (dBFS + 45) / 45 clamped to 0..1: -22.5 gives 22.5 / 45 = 0.5, while -60
// and 3 are cut to 0 and 1.
TEST(DictationLevel, MapsDbfsOntoTheButtonsPulse)
{
    for (const auto& [dbfs, level] : {std::pair{-90.0, 0.0}, std::pair{-60.0, 0.0}, std::pair{-45.0, 0.0},
                                      std::pair{-22.5, 0.5}, std::pair{0.0, 1.0}, std::pair{3.0, 1.0}})
        EXPECT_DOUBLE_EQ(DictationController::levelFor(dbfs), level) << dbfs;
}

TEST_F(Dictation, TheBatchTranscriptIsReturnedAndTheRecordingDeleted)
{
    make();
    batch->text = "  Milk two litres \n";
    record();
    EXPECT_GT(state().level, 0.5);
    EXPECT_EQ(recordings().size(), 1);
    EXPECT_EQ(test::runTask(controller().stopAndTranscribe()), QString("Milk two litres"));
    // Compares the whole state with a default one, so a leftover level, text or error fails as
    // well as a wrong status.
    EXPECT_EQ(state(), DictationState{});
    EXPECT_TRUE(batch->fileExisted);
    EXPECT_EQ(batch->languages, QStringList{"en-AU"});
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_FALSE(mic->running);
    EXPECT_TRUE(streaming.sessions().isEmpty()) << "live words are off";
}

// One way a dictation can end. Without liveWords no frame is sent; text and failure script the
// batch answer; returned and error are what the controller must give back and show.
struct Ending {
    const char* name;
    std::optional<QString> liveWords;
    QString text;
    std::optional<QString> failure;
    std::optional<QString> returned;
    std::optional<QString> error;
};

class DictationEnding : public Dictation, public ::testing::WithParamInterface<Ending> {};

TEST_P(DictationEnding, EndsIdleWithItsWordsOrItsError)
{
    const Ending& ending = GetParam();
    make("transcribe");
    batch->text = ending.text;
    batch->failure = ending.failure;
    record();
    if (ending.liveWords) {
        // The live connection opens in the background, so a frame can be sent only once the server
        // has its client.
        ASSERT_TRUE(test::waitUntil([&] { return streaming.isConnected(); }));
        streaming.send(liveWordsFrame(*ending.liveWords, false));
        ASSERT_TRUE(test::waitUntil([&] { return !state().liveText.isEmpty(); }));
        EXPECT_EQ(state().liveText, *ending.liveWords);
    }
    EXPECT_EQ(test::runTask(controller().stopAndTranscribe()), ending.returned);
    EXPECT_EQ(state().status, DictationStatus::idle);
    EXPECT_EQ(state().error, ending.error);
    EXPECT_TRUE(state().liveText.isEmpty());
    EXPECT_TRUE(recordings().isEmpty()) << recordings().join(',').toStdString();
    // The stop went through the transcribing state with the live text kept.
    const auto transcribing = std::find_if(seen.begin(), seen.end(),
                                           [](const DictationState& st) { return st.status == DictationStatus::transcribing; });
    ASSERT_NE(transcribing, seen.end());
    EXPECT_EQ(transcribing->liveText, ending.liveWords.value_or(QString()));
}

// The rows fix the precedence. Batch words win over live ones, and a blank batch answer counts as
// final even if live words came. Live words stand in when the batch throws; with none, the
// exception text is shown after a prefix.
INSTANTIATE_TEST_SUITE_P(
    Dictation, DictationEnding,
    ::testing::Values(
        Ending{"BatchFailureKeepsTheLiveWords", QString("two flat whites"), "", QString("Transcribe job failed: bad audio"),
               QString("two flat whites"), std::nullopt},
        Ending{"EmptyBatchSaysNoWordsWereHeardDespiteLiveWords", QString("two flat whites"), "  ", std::nullopt,
               std::nullopt, DictationController::noWordsHeard},
        Ending{"FailureWithNothingHeard", std::nullopt, "", QString("Transcribe job timed out after 90s"), std::nullopt,
               QString("Could not transcribe: Transcribe job timed out after 90s")},
        Ending{"BatchWinsOverLiveWords", QString("two flat"), "two flat whites", std::nullopt,
               QString("two flat whites"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing is fed to the microphone, so the stop ends before the batch provider is called.
TEST_F(Dictation, ARecordingThatHeardNothingIsNotSavedAndLeavesNoFile)
{
    make();
    test::runTask(controller().start());
    EXPECT_EQ(test::runTask(controller().stopAndTranscribe()), std::nullopt);
    EXPECT_EQ(state().error, DictationController::recordingNotSaved);
    EXPECT_TRUE(batch->clips.isEmpty());
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(Dictation, CancelDropsALateResult)
{
    make();
    batch->held = std::make_shared<SharedResult<QString>>();
    record();
    // The outer optional tells whether the stop has finished, the inner one holds its result. A
    // plain optional could not tell "still waiting" from "returned nothing".
    std::optional<std::optional<QString>> returned;
    // Named: the coroutine keeps a pointer to its lambda, which must outlive it.
    auto stop = [&]() -> QCoro::Task<void> { returned = co_await controller().stopAndTranscribe(); };
    auto stopping = stop();
    // One noted clip means the batch call has begun and is waiting on held, which is the moment to
    // cancel.
    ASSERT_TRUE(test::waitUntil([&] { return batch->clips.size() == 1; }));
    EXPECT_EQ(state().status, DictationStatus::transcribing);
    // The mic is disabled while transcribing: a start does nothing.
    test::runTask(controller().start());
    EXPECT_EQ(state().status, DictationStatus::transcribing);

    test::runTask(controller().cancel());
    EXPECT_EQ(state(), DictationState{});
    const int changes = int(seen.size());
    batch->held->setValue("too late");
    // The state count is worth comparing only after the stop has resumed and run to its end.
    ASSERT_TRUE(test::waitUntil([&] { return returned.has_value(); }));
    EXPECT_EQ(*returned, std::nullopt);
    EXPECT_EQ(int(seen.size()), changes) << "the late result touched the state";
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(Dictation, CancelWhileRecordingStopsAndDeletes)
{
    make();
    record();
    test::runTask(controller().cancel());
    EXPECT_EQ(state(), DictationState{});
    EXPECT_FALSE(mic->running);
    EXPECT_TRUE(recordings().isEmpty());
    // After a cancel there is no recording left to stop, so this returns nothing.
    EXPECT_EQ(test::runTask(controller().stopAndTranscribe()), std::nullopt);
}

TEST_F(Dictation, WithoutPermissionTheStartSaysSo)
{
    make();
    // Takes effect although make() has already run, because the microphone reads the shared state.
    mic->permission = false;
    test::runTask(controller().start());
    EXPECT_EQ(state().status, DictationStatus::idle);
    EXPECT_EQ(state().error, QString("Could not start recording: Microphone permission not granted"));
}

TEST_F(Dictation, LeavingTheScreenMidRecordingStopsTheMicrophoneAndDeletesTheFile)
{
    make();
    record();
    ASSERT_EQ(recordings().size(), 1);
    // Assigning an empty subscription releases the fixture's listener. The container itself stays
    // alive, so the clean-up must come from the controller losing its listener.
    watching = ProviderSubscription();
    // The microphone stops asynchronously, hence the wait before the folder is checked.
    ASSERT_TRUE(test::waitUntil([&] { return !mic->running; }));
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_FALSE(container->read(audioRecordingServiceProvider).isRecording());
}

TEST_F(Dictation, ARefusedLiveConnectLeavesNoSecretInTheLogOrTheError)
{
    // Listening on port 0 gets a free port from the system; closing the server again leaves an
    // address where a connection is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    liveHost = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    make("transcribe");
    auto logs = container->listen(debugLogsStreamProvider, [](const auto&) {});
    record();
    DebugLoggerService& log = container->read(debugLoggerProvider);
    auto stoppedLine = [&]() -> QString {
        for (const DebugLogEntry& entry : log.logs())
            if (entry.message.startsWith("live words stopped: "))
                return entry.message;
        return {};
    };
    ASSERT_TRUE(test::waitUntil([&] { return !stoppedLine().isEmpty(); }));
    QString everything;
    for (const DebugLogEntry& entry : log.logs())
        everything += entry.message + '\n';
    // A presigned address carries its signature and session token in the query. The log must keep
    // the host and path, which help in tracing a failure, without those parameters.
    EXPECT_TRUE(stoppedLine().contains("wss://" + liveHost + "/stream-transcription-websocket")) << stoppedLine().toStdString();
    for (const char* secret : {"X-Amz-Signature", "X-Amz-Security-Token"})
        EXPECT_FALSE(everything.contains(secret)) << everything.toStdString();
    const AwsCredentials keys = test::runTask(s.provider.retrieve());
    EXPECT_FALSE(everything.contains(keys.sessionToken));
    // The dictation goes on without live words.
    EXPECT_EQ(state().status, DictationStatus::recording);
    EXPECT_FALSE(state().error);
}

TEST_F(Dictation, StartUpRemovesRecordingsOlderThanADay)
{
    make();
    const QString folder = documents.filePath("voice_dictation");
    QDir().mkpath(folder);
    // With a limit of one day, the file aged 30 hours must go and the one aged 1 hour must stay.
    for (const auto& [name, hours] : {std::pair{"voice_sample_1.wav", 30}, std::pair{"voice_sample_2.wav", 1}}) {
        QFile file(folder + '/' + name);
        file.open(QIODevice::WriteOnly);
        file.write("RIFF");
        // Written out before the time is set, since a buffered write at close would update the
        // modification time again.
        file.flush();
        // Ages are counted from the fake clock, not from the system time.
        file.setFileTime(s.clock.nowUtc().addSecs(-hours * 3600), QFileDevice::FileModificationTime);
    }
    // The override is static and would reach other tests, so it is cleared as soon as keepAlive()
    // returns. Removal may finish later, which is why the folder is polled.
    LocalDatabase::setDocumentsDirectoryOverride(documents.path());
    KeptAlive kept;
    aiModule.keepAlive(*container, kept);
    LocalDatabase::setDocumentsDirectoryOverride(std::nullopt);
    EXPECT_TRUE(test::waitUntil([&] { return recordings() == QStringList{"voice_sample_2.wav"}; }))
        << recordings().join(',').toStdString();
}

}  // namespace
}  // namespace brelvo
