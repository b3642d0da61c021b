#pragma once

// One dictation at a time for the whole application: records with the recording service, shows
// the microphone level and (when "liveSttProvider" says "transcribe") the live words, and on stop
// transcribes the recording with the batch provider.

#include "base/async/broadcast.h"
#include "base/async/task_scope.h"
#include "base/di/notifier_provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class AudioRecordingService;
class LiveTranscription;

enum class DictationStatus { idle, recording, transcribing };

struct DictationState {
    DictationStatus status = DictationStatus::idle;
    double level = 0;   // 0 to 1 while recording
    std::optional<QString> error;
    QString liveText;

    // The same status with the given (or current) level and live text, and no error.
    DictationState copyWith(std::optional<double> nextLevel, std::optional<QString> nextLiveText = std::nullopt) const
    {
        return {status, nextLevel.value_or(level), std::nullopt, nextLiveText.value_or(liveText)};
    }
    bool operator==(const DictationState&) const = default;
};

class DictationController : public Notifier<DictationState> {
public:
    static inline const QString noWordsHeard = QStringLiteral("No words were heard. Tap the mic and try again.");
    static inline const QString recordingNotSaved = QStringLiteral("Recording was not saved — please try again.");

    DictationController();
    ~DictationController() override;

    bool isSupported();
    QCoro::Task<void> start();
    // The transcript, or none when there is none to give.
    QCoro::Task<std::optional<QString>> stopAndTranscribe();
    QCoro::Task<void> cancel();

    // A level in dBFS as the button shows it: 0 at -45 and below, 1 at 0 and above.
    static double levelFor(double dbfs);

protected:
    DictationState build(Ref& ref) override;

private:
    AudioRecordingService& service();
    // The shop's settings lack what the batch transcription needs: what to set, in the sentence
    // every AI entry shows.
    std::optional<QString> speechNotSetUp();
    void startLiveWords(std::shared_ptr<Broadcast<QByteArray>> pcm, int generation);
    void stopLiveWords();
    void disposed();

    AudioRecordingService* m_service = nullptr;
    Broadcast<double>::Subscription m_levelSubscription;
    std::unique_ptr<LiveTranscription> m_liveWords;
    int m_generation = 0;
    TaskScope m_tasks;
};

inline const NotifierProvider<DictationController> dictationControllerProvider{AutoDispose};

}  // namespace brelvo
