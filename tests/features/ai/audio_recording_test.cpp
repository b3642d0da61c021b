/*
 * Drives AudioRecordingService with a microphone fed by hand and a clock moved by hand, so file
 * names, durations and byte counts come out exact. The service is built on first use, writes under
 * the fixture's temporary folder, and shares the microphone state with the test, which feeds PCM,
 * forces failures and counts stops through it. Results are checked in the bytes on disk, in the
 * streams and with the soxi program, which has to be on the PATH.
 */
#include "fake_clock.h"
#include "fed_microphone.h"
#include "run_task.h"

#include "features/ai/services/audio_recording_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

class Recording : public ::testing::Test {
protected:
    AudioRecordingService& service()
    {
        if (!m_service)
            m_service = std::make_unique<AudioRecordingService>(std::make_unique<test::FedMicrophone>(mic),
                                                                [this] { return documents.path(); }, clock);
        return *m_service;
    }
    QStringList recordings() const
    {
        return QDir(documents.filePath(QStringLiteral("voice_dictation"))).entryList(QDir::Files);
    }
    static QString soxi(const char* option, const QString& path)
    {
        // If soxi is absent the output is empty, so the comparison in the test fails instead of
        // hanging.
        QProcess process;
        process.start(QStringLiteral("soxi"), {QString::fromLatin1(option), path});
        process.waitForFinished(20000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir documents;
    test::FakeClock clock;
    std::shared_ptr<test::FedMicrophoneState> mic = std::make_shared<test::FedMicrophoneState>();
    // Declared last so that it is destroyed first: its folder callback reads documents through
    // this.
    std::unique_ptr<AudioRecordingService> m_service;
};

TEST_F(Recording, SpokenWordsBecomeA16kMonoWavThatSoxReads)
{
    const QByteArray speech = test::spokenPcm(QStringLiteral("two flat whites please"));
    // At 16 kHz and two bytes a sample, 16000 bytes are half a second, so a nearly empty voice
    // sample stops the test here.
    ASSERT_GT(speech.size(), 16000);
    const QString path = test::runTask(service().startRecording());
    EXPECT_EQ(path, documents.filePath("voice_dictation/voice_sample_") + QString::number(clock.nowMicros() / 1000) + ".wav");
    EXPECT_EQ(mic->settings->sampleRate, 16000);
    EXPECT_EQ(mic->settings->channels, 1);
    EXPECT_FALSE(mic->settings->autoGain || mic->settings->echoCancel || mic->settings->noiseSuppress);
    // Each chunk is 1600 samples, or 100 ms. mid() shortens the last one, so exactly speech.size()
    // bytes are fed.
    for (qsizetype at = 0; at < speech.size(); at += 3200)
        mic->feed(speech.mid(at, 3200));
    // The duration follows the clock, not the amount of audio fed.
    clock.advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(service().recordingDuration(), std::chrono::milliseconds(1500));

    const std::optional<AudioClip> clip = test::runTask(service().stopRecordingToClip());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->path, path);
    EXPECT_EQ(clip->mimeType, "audio/wav");
    EXPECT_EQ(clip->sampleRate, 16000);
    EXPECT_EQ(soxi("-r", path), "16000");
    EXPECT_EQ(soxi("-c", path), "1");
    EXPECT_EQ(soxi("-b", path), "16");
    EXPECT_EQ(soxi("-s", path), QString::number(speech.size() / 2));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // The sizes in the header must match the audio written after it. For 32000 bytes of speech the
    // file has 32044 bytes, offset 4 holds 32036 (the file less its first 8 bytes) and offset 40
    // holds 32000.
    EXPECT_EQ(wav.size(), 44 + speech.size());
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(36 + speech.size()));
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(speech.size()));
    EXPECT_EQ(wav.mid(44), speech);
    EXPECT_EQ(wav.left(44), AudioRecordingService::wavHeader(quint32(speech.size())));
    EXPECT_FALSE(service().isRecording());
}

TEST_F(Recording, StoppingBeforeAnyAudioGivesNothingAndLeavesTheHeader)
{
    const QString path = test::runTask(service().startRecording());
    EXPECT_FALSE(test::runTask(service().stopRecording()));
    // The header is written at the start, so a recording without audio still leaves 44 bytes on
    // disk, though stopping returns no result.
    EXPECT_EQ(QFileInfo(path).size(), 44);
    EXPECT_EQ(mic->stops, 1);
}

TEST_F(Recording, CancelDeletesTheFileAndIsHarmlessWhenIdle)
{
    const QString path = test::runTask(service().startRecording());
    mic->feed(test::tonePcm(0.2));
    test::runTask(service().cancelRecording());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(mic->running);
    test::runTask(service().cancelRecording());
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(Recording, LevelAndPcmStreamsCarryEachChunkAndEndAtStop)
{
    EXPECT_TRUE(service().amplitudeDbStream()->isClosed());
    EXPECT_TRUE(service().pcmStream()->isClosed());
    // The streams are closed while idle, so listeners have to be attached after this call and
    // before the first chunk.
    test::runTask(service().startRecording());
    QList<double> levels;
    QList<QByteArray> chunks;
    bool levelsEnded = false;
    bool pcmEnded = false;
    auto levelListening = service().amplitudeDbStream()->listen(
        {.onData = [&](const double& db) { levels << db; }, .onDone = [&] { levelsEnded = true; }});
    auto pcmListening = service().pcmStream()->listen(
        {.onData = [&](const QByteArray& chunk) { chunks << chunk; }, .onDone = [&] { pcmEnded = true; }});
    // These 1600 samples are all zero, so this chunk is silence and must give the floor of -90 dB.
    const QByteArray fullScale(3200, '\0');
    QByteArray loud(3200, '\0');
    for (int i = 0; i < 1600; ++i)
        qToLittleEndian(qint16(32767), loud.data() + 2 * i);
    mic->feed(fullScale);
    mic->feed(loud);
    test::runTask(service().stopRecording());
    ASSERT_EQ(levels.size(), 2);
    EXPECT_EQ(levels[0], -90);
    EXPECT_LT(levels[1], 0);
    // 20 * log10(32767 / 32768) is about -0.00027 dB, so the loudest positive sample stays just
    // below zero.
    EXPECT_GT(levels[1], -0.001);
    EXPECT_EQ(chunks, (QList<QByteArray>{fullScale, loud}));
    EXPECT_TRUE(levelsEnded && pcmEnded);
}

TEST(RecordingLevel, SilenceEmptyAndFullScale)
{
    EXPECT_EQ(AudioRecordingService::dbfsFromPcm16(QByteArray(3200, '\0')), -90);
    // Neither an empty chunk nor a single byte holds a whole sample, so both give the floor.
    EXPECT_EQ(AudioRecordingService::dbfsFromPcm16({}), -90);
    EXPECT_EQ(AudioRecordingService::dbfsFromPcm16(QByteArray(1, '\x7f')), -90);
    QByteArray half(4, '\0');
    qToLittleEndian(qint16(16384), half.data());
    qToLittleEndian(qint16(-16384), half.data() + 2);
    // The signs cancel in a plain average but not in a root mean square: 16384 / 32768 = 0.5, and
    // 20 * log10(0.5) = -6.0206.
    EXPECT_NEAR(AudioRecordingService::dbfsFromPcm16(half), -6.0206, 1e-3);
}

TEST(RecordingMimeType, ByExtensionWhateverItsCase)
{
    // A missing extension and .aac both come out as audio/mp4.
    const std::pair<const char*, const char*> cases[] = {
        {"a/VOICE.WAV", "audio/wav"}, {"x.opus", "audio/ogg"},  {"x.ogg", "audio/ogg"},  {"noextension", "audio/mp4"},
        {"x.m4a", "audio/mp4"},       {"x.flac", "audio/flac"}, {"x.mp3", "audio/mpeg"}, {"x.webm", "audio/webm"},
        {"x.aac", "audio/mp4"}};
    for (const auto& [path, type] : cases)
        EXPECT_EQ(AudioRecordingService::mimeTypeForPath(path), type) << path;
}

TEST_F(Recording, WithoutPermissionNothingIsCreated)
{
    mic->permission = false;
    try {
        test::runTask(service().startRecording());
        FAIL() << "recording started without permission";
    } catch (const MicrophonePermissionException& error) {
        EXPECT_EQ(error.userMessage(), "Microphone permission not granted");
    }
    // Permission is checked before the folder is made.
    EXPECT_FALSE(QFileInfo::exists(documents.filePath("voice_dictation")));
    EXPECT_FALSE(mic->running);
}

TEST_F(Recording, ARecorderThatCannotStartLeavesOnlyTheHeaderAndTheServiceIdle)
{
    mic->failStart = true;
    EXPECT_THROW(test::runTask(service().startRecording()), std::runtime_error);
    EXPECT_FALSE(service().isRecording());
    EXPECT_TRUE(service().pcmStream()->isClosed());
    // The file is created before the microphone starts, and a failed start does not remove it.
    ASSERT_EQ(recordings().size(), 1);
}

TEST_F(Recording, OldRecordingsGoAndNewerOnesStay)
{
    const QString folder = documents.filePath("voice_dictation");
    QDir().mkpath(folder);
    const QDateTime now = clock.nowUtc();
    // Ages are in seconds against a limit of 24 hours. day.wav sits exactly on the limit and goes
    // too, so only recent.wav is left.
    for (const auto& [name, age] : {std::pair{"old.wav", 25 * 3600}, std::pair{"day.wav", 24 * 3600},
                                    std::pair{"recent.wav", 23 * 3600}}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        // Buffered bytes must reach the disk before the time is set; written later, on closing,
        // they would reset it to the present.
        file.flush();
        file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime);
    }
    test::runTask(AudioRecordingService::removeOldRecordings(folder, clock, std::chrono::hours(24), {}));
    EXPECT_EQ(recordings(), QStringList{"recent.wav"});
}

}  // namespace
}  // namespace brelvo
