/*
 * Drives a dictation from idle through recording to transcribing and back to idle, publishing each
 * step as state for the screen. Starting checks that batch transcription is set up, opens the
 * microphone and feeds the level and, if configured, live words into the state. Stopping hands the
 * finished clip to the batch provider, and the live words serve as the fallback if that fails. Two
 * guards are checked after waits: a cancellation token, and a generation number that start and
 * cancel raise so that late results of an older dictation are dropped.
 */
#include "features/ai/services/dictation_controller.h"

#include "core/connectivity/failure_after_lead.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "exceptions/app_exception.h"
#include "features/ai/services/audio_recording_service.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/transcribe_streaming_client.h"
#include "features/ai/services/transcription_provider.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QFile>

#include <algorithm>

namespace brelvo {

namespace {

// The recording holds the voices of staff and customers: it goes once its dictation has ended.
struct RecordingRemover {
    QString path;
    // Runs on every way out of the function that owns it, early returns and exceptions included;
    // an empty path means there is nothing to remove.
    ~RecordingRemover()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

}  // namespace

DictationController::DictationController() : m_tasks(logFailureTo(lcAi(), "Dictation")) {}

// Defined here because the header only forward-declares LiveTranscription, and destroying its
// unique_ptr needs the full type.
DictationController::~DictationController() = default;

DictationState DictationController::build(Ref& ref)
{
    ref.onDispose([this] { disposed(); });
    return {};
}

double DictationController::levelFor(double dbfs)
{
    if (dbfs <= -45)
        return 0;
    if (dbfs >= 0)
        return 1;
    // Linear between the two ends: -9 dBFS gives 36 / 45 = 0.8.
    return (dbfs + 45) / 45;
}

AudioRecordingService& DictationController::service()
{
    // Looked up on first use and then kept, so disposal can tell from the null pointer that no
    // recording service was ever needed.
    if (!m_service)
        m_service = &ref().read(audioRecordingServiceProvider);
    return *m_service;
}

bool DictationController::isSupported()
{
    service();
    return true;
}

std::optional<QString> DictationController::speechNotSetUp()
{
    // Reading the provider is the test itself. Only missing settings become a message; any other
    // exception goes on to the caller.
    try {
        ref().read(transcriptionProviderProvider);
        return std::nullopt;
    } catch (const AppConfigMissingException&) {
        // Built again at the next start, once the settings have come.
        ref().container().invalidate(transcriptionProviderProvider);
        return AiNotSetUpException(AiNotSetUpException::speechSettings).userMessage();
    }
}

QCoro::Task<void> DictationController::start()
{
    if (state().status != DictationStatus::idle)
        co_return;
    // Nothing is recorded that could never be turned into words.
    if (const std::optional<QString> refused = speechNotSetUp()) {
        setState({DictationStatus::idle, 0, refused, QString()});
        co_return;
    }
    const CancellationToken alive = m_tasks.token();
    AudioRecordingService& recorder = service();
    // Marks this dictation as the current one; the live-word listener carries the number and
    // ignores text once it has changed.
    const int generation = ++m_generation;
    try {
        QCoro::Task<QString> starting = recorder.startRecording();
        co_await std::move(starting);
        // The token is a local copy, so it can be asked after the wait before any member is
        // touched.
        if (alive.isCancelled())
            co_return;
        // Each level keeps the status and live text, as copyWith replaces only the level and
        // clears the error.
        m_levelSubscription = recorder.amplitudeDbStream()->listen({.onData = [this](const double& dbfs) {
            setState(state().copyWith(levelFor(dbfs)));
        }});
        setState({DictationStatus::recording, 0, std::nullopt, QString()});
        // Comes after the state is set to recording, because the live-word listener drops text in
        // any other status.
        if (AppConfig(boundCredentialProvider(ref())).liveSttProvider() == QLatin1String("transcribe"))
            startLiveWords(recorder.pcmStream(), generation);
    } catch (const std::logic_error&) {
        // Programming errors go to the caller rather than the screen. This handler has to stand
        // first, since std::logic_error is itself a std::exception.
        throw;
    } catch (const std::exception&) {
        if (alive.isCancelled())
            co_return;
        m_levelSubscription.cancel();
        setState({DictationStatus::idle, 0,
                  failureAfterLead(QStringLiteral("Could not start recording: "), std::current_exception()),
                  QString()});
    }
}

void DictationController::startLiveWords(std::shared_ptr<Broadcast<QByteArray>> pcm, int generation)
{
    m_liveWords = ref().read(liveTranscriberProvider).transcribe(std::move(pcm));
    DebugLoggerService* debugLog = &ref().read(debugLoggerProvider);
    m_liveWords->listen({
        .onText =
            [this, generation](const QString& text) {
                // Words that arrive after stop or cancel must not overwrite the state of the next
                // step or of a newer dictation.
                if (generation == m_generation && state().status == DictationStatus::recording)
                    setState(state().copyWith(std::nullopt, text));
            },
        .onError =
            [this, debugLog](std::exception_ptr error) {
                const QString line = QStringLiteral("live words stopped: %1").arg(ErrorLogger::errorText(error));
                qCWarning(lcAi).noquote() << line;
                debugLog->log(QStringLiteral("Dictation"), line);
                // The first error ends the listening; the dictation goes on.
                if (m_liveWords)
                    m_liveWords->cancel();
            },
    });
}

void DictationController::stopLiveWords()
{
    // The member is emptied before the cancel, so an error callback set off by it finds nothing
    // left to cancel.
    std::unique_ptr<LiveTranscription> live = std::move(m_liveWords);
    if (live)
        live->cancel();
}

QCoro::Task<std::optional<QString>> DictationController::stopAndTranscribe()
{
    if (state().status != DictationStatus::recording)
        co_return std::nullopt;
    const CancellationToken alive = m_tasks.token();
    // Remembered without being raised: stopping continues the same dictation, and only a cancel or
    // a new start makes its result stale.
    const int generation = m_generation;
    AudioRecordingService& recorder = service();
    m_levelSubscription.cancel();
    stopLiveWords();
    // Taken before the clip is transcribed, as the text to give back if the batch provider throws.
    const QString heard = state().liveText.trimmed();
    // The live words stay on screen while the batch transcription runs.
    setState({DictationStatus::transcribing, 0, std::nullopt, state().liveText});

    // Also the header-only file of a recording that heard nothing.
    RecordingRemover remover{recorder.currentPath().value_or(QString())};
    try {
        QCoro::Task<std::optional<AudioClip>> stopping = recorder.stopRecordingToClip();
        const std::optional<AudioClip> clip = co_await std::move(stopping);
        if (alive.isCancelled() || generation != m_generation)
            co_return std::nullopt;
        if (!clip) {
            setState({DictationStatus::idle, 0, recordingNotSaved, QString()});
            co_return std::nullopt;
        }
        TranscriptionProvider& provider = ref().read(transcriptionProviderProvider);
        QCoro::Task<TranscriptionResult> transcribing = provider.transcribe(*clip, TranscriptionProvider::defaultLanguage);
        const TranscriptionResult result = co_await std::move(transcribing);
        if (alive.isCancelled() || generation != m_generation)
            co_return std::nullopt;
        const QString text = result.text.trimmed();
        // An empty transcript counts as nothing heard even if live words were shown; those stand
        // in only for a failed transcription.
        if (text.isEmpty()) {
            setState({DictationStatus::idle, 0, noWordsHeard, QString()});
            co_return std::nullopt;
        }
        setState({});
        co_return text;
    } catch (const std::logic_error&) {
        throw;
    } catch (const std::exception&) {
        if (alive.isCancelled() || generation != m_generation)
            co_return std::nullopt;
        // With live words at hand the failure is not shown: the state returns to idle and the
        // caller gets those words as the transcript.
        if (!heard.isEmpty()) {
            setState({});
            co_return heard;
        }
        setState({DictationStatus::idle, 0,
                  failureAfterLead(QStringLiteral("Could not transcribe: "), std::current_exception()), QString()});
        co_return std::nullopt;
    }
}

QCoro::Task<void> DictationController::cancel()
{
    // Raised before anything else, so a stopAndTranscribe still waiting sees the change, returns
    // no text and leaves the state alone.
    ++m_generation;
    const CancellationToken alive = m_tasks.token();
    m_levelSubscription.cancel();
    stopLiveWords();
    // Only a running recording has to be cancelled. During transcription the request is left to
    // finish and its result is dropped.
    if (state().status == DictationStatus::recording) {
        QCoro::Task<void> cancelling = service().cancelRecording();
        co_await std::move(cancelling);
        if (alive.isCancelled())
            co_return;
    }
    setState({});
}

void DictationController::disposed()
{
    m_levelSubscription.cancel();
    stopLiveWords();
    // Leaving the screen must not leave the microphone recording with nothing on screen.
    if (m_service && m_service->isRecording()) {
        ++m_generation;
        // Disposal returns nothing that could be awaited, so it uses this plain call instead of
        // the awaited cancelRecording.
        m_service->abandonRecording();
    }
}

}  // namespace brelvo
