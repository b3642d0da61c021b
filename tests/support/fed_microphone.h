/*
 * Stands in for a microphone and makes PCM to feed it. The recorder and the test share one state
 * object: the test sets the permission or a failing start, the recorder fills in the settings and
 * a new stream as it starts, and feed() adds chunks to that stream until stop() or dispose(). The
 * two free functions make the bytes, as a computed tone or as synthesized speech.
 */
#pragma once

// A microphone the test feeds with PCM: no device is needed.

#include "features/ai/services/audio_recording_service.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <stdexcept>

#include <memory>
#include <optional>

namespace brelvo::test {

struct FedMicrophoneState {
    bool permission = true;
    bool failStart = false;
    bool running = false;
    int stops = 0;
    std::optional<RecordingSettings> settings;
    std::shared_ptr<Broadcast<QByteArray>> stream;

    void feed(const QByteArray& chunk)
    {
        // Chunks fed before a start or after a stop are dropped without an error.
        if (stream && running)
            stream->add(chunk);
    }
};

class FedMicrophone : public MicrophoneRecorder {
public:
    explicit FedMicrophone(std::shared_ptr<FedMicrophoneState> state) : m_state(std::move(state)) {}

    QCoro::Task<bool> hasPermission() override { co_return m_state->permission; }
    QCoro::Task<std::shared_ptr<Broadcast<QByteArray>>> startStream(RecordingSettings settings) override
    {
        if (m_state->failStart)
            throw std::runtime_error("AudioRecorderException: no input device");
        m_state->settings = settings;
        m_state->stream = std::make_shared<Broadcast<QByteArray>>();
        m_state->running = true;
        // A copy: co_return would move the member away.
        co_return std::shared_ptr<Broadcast<QByteArray>>(m_state->stream);
    }
    QCoro::Task<void> stop() override
    {
        ++m_state->stops;
        m_state->running = false;
        // Running is already false here, so a chunk fed while the stream closes is dropped. The
        // closed stream stays in the state until the next start replaces it.
        if (m_state->stream)
            m_state->stream->close();
        co_return;
    }
    // Ends the feeding only: the stream isn't closed and no stop is counted.
    void dispose() override { m_state->running = false; }

private:
    std::shared_ptr<FedMicrophoneState> m_state;
};

// `seconds` of a 440 Hz tone, as 16 kHz mono 16-bit PCM.
inline QByteArray tonePcm(double seconds, double amplitude = 16384)
{
    // Each sample takes two bytes, so 0.5 seconds gives 8000 samples and 16000 bytes; a fraction
    // of a sample is cut off.
    const int samples = int(seconds * 16000);
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian(qint16(amplitude * std::sin(2 * M_PI * 440 * i / 16000.0)), pcm.data() + 2 * i);
    return pcm;
}

// Real speech: espeak-ng says `words` and sox makes it 16 kHz mono 16-bit; the raw PCM only.
inline QByteArray spokenPcm(const QString& words)
{
    // Removes both files when the function ends, so the PCM is read into memory before that.
    QTemporaryDir dir;
    const QString spoken = dir.filePath(QStringLiteral("spoken.wav"));
    const QString raw = dir.filePath(QStringLiteral("spoken.raw"));
    if (QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), spoken, words}) != 0)
        throw std::runtime_error("espeak-ng is missing: run scripts/setup");
    if (QProcess::execute(QStringLiteral("sox"), {spoken, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                                                  QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                                                  QStringLiteral("-e"), QStringLiteral("signed-integer"), raw})
        != 0)
        throw std::runtime_error("sox is missing: run scripts/setup");
    QFile file(raw);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace brelvo::test
