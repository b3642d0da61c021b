#pragma once

// Records the microphone for dictation: 16 kHz mono 16-bit PCM written as it arrives into a WAV
// file under the documents directory, with the level (dBFS per chunk) and the raw chunks as live
// streams. One service serves the whole application.

#include "base/async/broadcast.h"
#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/ai/model/audio_clip.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace brelvo {

// What dictation asks of the microphone.
struct RecordingSettings {
    int sampleRate = 16000;
    int channels = 1;
    int bitRate = 128000;
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
};

// The platform's microphone: a stream of signed 16-bit little-endian PCM chunks.
class MicrophoneRecorder {
public:
    virtual ~MicrophoneRecorder() = default;
    virtual QCoro::Task<bool> hasPermission() = 0;
    // The chunks from now on, until `stop`; errors of the device come on the stream as errors.
    virtual QCoro::Task<std::shared_ptr<Broadcast<QByteArray>>> startStream(RecordingSettings settings) = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual void dispose() = 0;
};

// The default input device through Qt Multimedia.
std::unique_ptr<MicrophoneRecorder> createSystemMicrophone();

class MicrophonePermissionException : public AppException {
public:
    MicrophonePermissionException() : AppException(QStringLiteral("Microphone permission not granted")) {}
};

class AudioRecordingService {
public:
    static constexpr int sampleRate = 16000;
    static constexpr int wavHeaderBytes = 44;
    static inline const QString folderName = QStringLiteral("voice_dictation");

    AudioRecordingService(std::unique_ptr<MicrophoneRecorder> recorder, std::function<QString()> documentsDirectory,
                          Clock& clock);
    ~AudioRecordingService();

    QCoro::Task<bool> hasPermission();
    // Starts a recording and gives its file's path. Callers start one only when none runs.
    QCoro::Task<QString> startRecording();
    // Stops; the path of a WAV file holding audio, or none.
    QCoro::Task<std::optional<QString>> stopRecording();
    QCoro::Task<std::optional<AudioClip>> stopRecordingToClip();
    // Stops and deletes the file.
    QCoro::Task<void> cancelRecording();
    // The same, started in the service's own scope, for an owner that is going.
    void abandonRecording();

    bool isRecording() const { return m_currentPath.has_value(); }
    const std::optional<QString>& currentPath() const { return m_currentPath; }
    // The current recording's streams; ended ones while none runs.
    std::shared_ptr<Broadcast<double>> amplitudeDbStream() const;
    std::shared_ptr<Broadcast<QByteArray>> pcmStream() const;
    std::chrono::milliseconds recordingDuration() const;

    // Releases everything without waiting.
    void dispose();

    static QString mimeTypeForPath(const QString& path);
    // The level of a chunk of 16-bit PCM in dBFS: -90 for silence or no samples, never clamped.
    static double dbfsFromPcm16(const QByteArray& chunk);
    // The 44-byte header of 16 kHz mono 16-bit PCM holding `dataBytes`.
    static QByteArray wavHeader(quint32 dataBytes);
    // Removes recordings in `folder` last written `maxAge` or more before now; never fails.
    static QCoro::Task<void> removeOldRecordings(QString folder, Clock& clock, std::chrono::hours maxAge,
                                                 CancellationToken alive);

private:
    void chunkArrived(const QByteArray& chunk);
    void releaseRecording();

    std::unique_ptr<MicrophoneRecorder> m_recorder;
    std::function<QString()> m_documentsDirectory;
    Clock& m_clock;
    std::optional<QString> m_currentPath;
    std::optional<qint64> m_startedAtMicros;
    std::unique_ptr<QFile> m_file;
    qint64 m_bytesReceived = 0;
    Broadcast<QByteArray>::Subscription m_subscription;
    std::shared_ptr<Broadcast<double>> m_level;
    std::shared_ptr<Broadcast<QByteArray>> m_pcm;
    TaskScope m_tasks;
};

// The one recording service, on the system microphone and the documents directory.
extern const Provider<AudioRecordingService> audioRecordingServiceProvider;

}  // namespace brelvo
