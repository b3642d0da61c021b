/*
 * Runs the sample collection controller in a provider container whose clock and recording service
 * are replaced, so PCM is fed in by the test and recordings land in a temporary directory. The
 * recorder is read from the same container as the controller, so both act on one recording.
 * Results are checked in the state, the microphone and the debug log.
 */
#include "fed_microphone.h"
#include "log_capture.h"
#include "run_task.h"
#include "fake_clock.h"

#include "base/clock_provider.h"
#include "features/ai/services/sample_collection_controller.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

class SampleCollection : public ::testing::Test {
protected:
    // Filter rules hold for the whole process. Without this rule the debug lines the stop test
    // looks for could be filtered out, and TearDown resets it for later tests.
    void SetUp() override { QLoggingCategory::setFilterRules("brelvo.ai.debug=true"); }
    void TearDown() override { QLoggingCategory::setFilterRules({}); }

    QTemporaryDir documents;
    test::FakeClock clock;
    // Shared with the microphone the recording service owns, so a test can still feed it and read
    // its running flag.
    std::shared_ptr<test::FedMicrophoneState> mic = std::make_shared<test::FedMicrophoneState>();
    // Declared after the directory, clock and microphone state it refers to, so it is destroyed
    // before them. The clock is a member, hence the shared_ptr with a deleter that does nothing.
    ProviderContainer container{std::vector<Override>{
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
        audioRecordingServiceProvider.overrideWith([this](Ref&) {
            return std::make_unique<AudioRecordingService>(std::make_unique<test::FedMicrophone>(mic),
                                                           [this] { return documents.path(); }, clock);
        })}};
    ProviderSubscription watching = container.listen(sampleCollectionControllerProvider, [](const auto&) {});
};

TEST_F(SampleCollection, StartsIdleAndNothingMovesItToRecording)
{
    EXPECT_EQ(container.read(sampleCollectionControllerProvider), SampleCollectionState{});
    EXPECT_FALSE(container.read(sampleCollectionControllerProvider.notifier()).cartBefore());
}

TEST_F(SampleCollection, StoppingPrintsItsLinesAndEndsInErrorWithTheSharedRecorderStopped)
{
    AudioRecordingService& recorder = container.read(audioRecordingServiceProvider);
    // Started on the recorder, not through the controller, so no cart was noted beforehand and the
    // failure line reports cartBefore as null.
    const QString path = test::runTask(recorder.startRecording());
    mic->feed(test::tonePcm(0.2));
    test::LogCapture log;
    test::runTask(container.read(sampleCollectionControllerProvider.notifier()).stopRecording(Cart{}));
    const QStringList lines = log.messages(QtDebugMsg);
    EXPECT_TRUE(lines.contains("🛑 Stopping audio recording...")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("📁 Audio saved to: " + path)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("❌ Failed to save recording - audioPath: " + path + ", cartBefore: null"))
        << lines.join('\n').toStdString();
    const SampleCollectionState& state = container.read(sampleCollectionControllerProvider);
    EXPECT_EQ(state.status, RecordingState::error);
    EXPECT_EQ(state.errorMessage, QString("Failed to save recording"));
    EXPECT_FALSE(mic->running);
    EXPECT_FALSE(recorder.isRecording());
}

TEST(SampleCollectionState, CopyKeepsTheMessageUnlessGivenOne)
{
    const SampleCollectionState failed{RecordingState::error, QString("Failed to save recording")};
    EXPECT_EQ(failed.copyWith(RecordingState::idle).errorMessage, QString("Failed to save recording"));
    EXPECT_EQ(failed.copyWith(RecordingState::idle, QString("other")).errorMessage, QString("other"));
}

}  // namespace
}  // namespace brelvo
