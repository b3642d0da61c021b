#include "features/ai/services/audio_recording_service.h"

#include "base/async/cancellation_token.h"
#include "base/clock_provider.h"
#include "core/storage/local_database.h"
#include "exceptions/app_exception.h"
#include "utils/log_categories.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QtEndian>

#include <cmath>

namespace brelvo {

namespace {

void putLittleEndian32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Qt Multimedia's input: gain control and the rest are the device's own and are left as they are.
class SystemMicrophone : public MicrophoneRecorder {
public:
    QCoro::Task<bool> hasPermission() override { co_return !QMediaDevices::defaultAudioInput().isNull(); }

    QCoro::Task<std::shared_ptr<Broadcast<QByteArray>>> startStream(RecordingSettings settings) override
    {
        QAudioFormat format;
        format.setSampleRate(settings.sampleRate);
        format.setChannelCount(settings.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull() || !device.isFormatSupported(format))
            throw AppException(QStringLiteral("AudioRecorderException: the microphone cannot record 16 kHz mono PCM"));
        m_stream = std::make_shared<Broadcast<QByteArray>>();
        m_source = std::make_unique<QAudioSource>(device, format);
        QIODevice* input = m_source->start();
        if (!input)
            throw AppException(QStringLiteral("AudioRecorderException: the microphone did not start"));
        auto stream = m_stream;
        QObject::connect(input, &QIODevice::readyRead, m_source.get(), [input, stream] {
            const QByteArray chunk = input->readAll();
            if (!chunk.isEmpty())
                stream->add(chunk);
        });
        QObject::connect(m_source.get(), &QAudioSource::stateChanged, m_source.get(), [this, stream](QAudio::State) {
            if (m_source && m_source->error() != QAudio::NoError)
                stream->addError(std::make_exception_ptr(
                    std::runtime_error("AudioRecorderException: microphone error " + std::to_string(m_source->error()))));
        });
        // A copy: co_return would move the member away.
        co_return std::shared_ptr<Broadcast<QByteArray>>(m_stream);
    }

    QCoro::Task<void> stop() override
    {
        dispose();
        co_return;
    }

    void dispose() override
    {
        if (m_source) {
            m_source->disconnect();
            m_source->stop();
            m_source.reset();
        }
        if (m_stream) {
            m_stream->close();
            m_stream.reset();
        }
    }

    ~SystemMicrophone() override { dispose(); }

private:
    std::unique_ptr<QAudioSource> m_source;
    std::shared_ptr<Broadcast<QByteArray>> m_stream;
};

}  // namespace

std::unique_ptr<MicrophoneRecorder> createSystemMicrophone()
{
    return std::make_unique<SystemMicrophone>();
}

AudioRecordingService::AudioRecordingService(std::unique_ptr<MicrophoneRecorder> recorder,
                                             std::function<QString()> documentsDirectory, Clock& clock)
    : m_recorder(std::move(recorder)),
      m_documentsDirectory(std::move(documentsDirectory)),
      m_clock(clock),
      m_tasks(logFailureTo(lcAi(), "Recording"))
{
}

AudioRecordingService::~AudioRecordingService()
{
    dispose();
}

QCoro::Task<bool> AudioRecordingService::hasPermission()
{
    return m_recorder->hasPermission();
}

QByteArray AudioRecordingService::wavHeader(quint32 dataBytes)
{
    QByteArray header(wavHeaderBytes, '\0');
    auto put16 = [&](qsizetype at, quint16 value) { qToLittleEndian(value, header.data() + at); };
    header.replace(0, 4, "RIFF");
    putLittleEndian32(header, 4, 36 + dataBytes);
    header.replace(8, 4, "WAVE");
    header.replace(12, 4, "fmt ");
    putLittleEndian32(header, 16, 16);
    put16(20, 1);
    put16(22, 1);
    putLittleEndian32(header, 24, sampleRate);
    putLittleEndian32(header, 28, sampleRate * 2);
    put16(32, 2);
    put16(34, 16);
    header.replace(36, 4, "data");
    putLittleEndian32(header, 40, dataBytes);
    return header;
}

double AudioRecordingService::dbfsFromPcm16(const QByteArray& chunk)
{
    const qsizetype samples = chunk.size() / 2;
    if (samples == 0)
        return -90;
    double sumOfSquares = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        const double sample = qFromLittleEndian<qint16>(chunk.constData() + 2 * i);
        sumOfSquares += sample * sample;
    }
    const double rms = std::sqrt(sumOfSquares / double(samples));
    return rms > 0 ? 20 * std::log10(rms / 32768.0) : -90;
}

QString AudioRecordingService::mimeTypeForPath(const QString& path)
{
    const QString extension = path.section(QLatin1Char('.'), -1).toLower();
    if (extension == QLatin1String("wav"))
        return QStringLiteral("audio/wav");
    if (extension == QLatin1String("flac"))
        return QStringLiteral("audio/flac");
    if (extension == QLatin1String("ogg") || extension == QLatin1String("opus"))
        return QStringLiteral("audio/ogg");
    if (extension == QLatin1String("mp3"))
        return QStringLiteral("audio/mpeg");
    if (extension == QLatin1String("webm"))
        return QStringLiteral("audio/webm");
    return QStringLiteral("audio/mp4");
}

std::shared_ptr<Broadcast<double>> AudioRecordingService::amplitudeDbStream() const
{
    return m_level ? m_level : Broadcast<double>::ended();
}

std::shared_ptr<Broadcast<QByteArray>> AudioRecordingService::pcmStream() const
{
    return m_pcm ? m_pcm : Broadcast<QByteArray>::ended();
}

std::chrono::milliseconds AudioRecordingService::recordingDuration() const
{
    if (!m_startedAtMicros)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds((m_clock.nowMicros() - *m_startedAtMicros) / 1000);
}

QCoro::Task<QString> AudioRecordingService::startRecording()
{
    const bool allowed = co_await m_recorder->hasPermission();
    if (!allowed)
        throw MicrophonePermissionException();
    const QString folder = m_documentsDirectory() + QLatin1Char('/') + folderName;
    if (!QDir().mkpath(folder))
        throw AppException(QStringLiteral("FileSystemException: Creation failed, path = '%1'").arg(folder));
    const QString path = folder + QStringLiteral("/voice_sample_") + QString::number(m_clock.nowMicros() / 1000)
                         + QStringLiteral(".wav");
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate) || file->write(wavHeader(0)) != wavHeaderBytes)
        throw AppException(
            QStringLiteral("FileSystemException: Cannot open file, path = '%1' (%2)").arg(path, file->errorString()));
    m_currentPath = path;
    m_file = std::move(file);
    m_bytesReceived = 0;
    m_level = std::make_shared<Broadcast<double>>();
    m_pcm = std::make_shared<Broadcast<QByteArray>>();
    qCDebug(lcAi).noquote() << QStringLiteral("🎤  startRecording (pcm16->wav stream): sampleRate=%1 channels=%2 path=%3")
                                   .arg(sampleRate)
                                   .arg(1)
                                   .arg(path);
    try {
        QCoro::Task<std::shared_ptr<Broadcast<QByteArray>>> starting = m_recorder->startStream(RecordingSettings{});
        std::shared_ptr<Broadcast<QByteArray>> stream = co_await std::move(starting);
        m_subscription = stream->listen({
            .onData = [this](const QByteArray& chunk) { chunkArrived(chunk); },
            .onError =
                [](std::exception_ptr error) {
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception& e) {
                        qCWarning(lcAi).noquote() << QStringLiteral("⚠️  audio stream error: ") + QString::fromUtf8(e.what());
                    }
                },
        });
        m_startedAtMicros = m_clock.nowMicros();
    } catch (...) {
        // The header-only file stays on disk.
        releaseRecording();
        throw;
    }
    co_return path;
}

void AudioRecordingService::chunkArrived(const QByteArray& chunk)
{
    if (m_file)
        m_file->write(chunk);
    m_bytesReceived += chunk.size();
    if (m_level && !m_level->isClosed())
        m_level->add(dbfsFromPcm16(chunk));
    if (m_pcm && !m_pcm->isClosed())
        m_pcm->add(chunk);
}

void AudioRecordingService::releaseRecording()
{
    m_subscription.cancel();
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    if (m_level)
        std::exchange(m_level, nullptr)->close();
    if (m_pcm)
        std::exchange(m_pcm, nullptr)->close();
    m_currentPath.reset();
    m_startedAtMicros.reset();
    m_bytesReceived = 0;
}

QCoro::Task<std::optional<QString>> AudioRecordingService::stopRecording()
{
    const std::optional<QString> path = m_currentPath;
    const bool hadFile = m_file != nullptr;
    const std::chrono::milliseconds duration = recordingDuration();
    const qint64 received = m_bytesReceived;
    co_await m_recorder->stop();
    if (m_file)
        m_file->flush();
    releaseRecording();

    qint64 dataBytes = 0;
    if (hadFile && path && QFileInfo::exists(*path))
        dataBytes = std::max<qint64>(0, QFileInfo(*path).size() - wavHeaderBytes);
    if (dataBytes > 0) {
        QFile file(*path);
        if (file.open(QIODevice::ReadWrite)) {
            // Only the two sizes change: the rest of the header is as written.
            QByteArray sizes(4, '\0');
            putLittleEndian32(sizes, 0, quint32(36 + dataBytes));
            const bool riff = file.seek(4) && file.write(sizes) == 4;
            putLittleEndian32(sizes, 0, quint32(dataBytes));
            const bool data = file.seek(40) && file.write(sizes) == 4;
            if (!riff || !data || !file.flush())
                qCWarning(lcAi).noquote() << QStringLiteral("⚠️  failed to patch WAV header: ") + file.errorString();
        } else {
            qCWarning(lcAi).noquote() << QStringLiteral("⚠️  failed to patch WAV header: ") + file.errorString();
        }
    }
    const bool usable = path.has_value() && dataBytes > 0;
    qCDebug(lcAi).noquote() << QStringLiteral("🛑 stopRecording: %1ms, %2B pcm (%3B had arrived before stop), ok=%4 path=%5")
                                   .arg(duration.count())
                                   .arg(dataBytes)
                                   .arg(received)
                                   .arg(usable ? QStringLiteral("true") : QStringLiteral("false"))
                                   .arg(path.value_or(QStringLiteral("null")));
    co_return usable ? path : std::nullopt;
}

QCoro::Task<std::optional<AudioClip>> AudioRecordingService::stopRecordingToClip()
{
    const std::optional<QString> path = co_await stopRecording();
    if (!path)
        co_return std::nullopt;
    co_return AudioClip{*path, mimeTypeForPath(*path), sampleRate};
}

QCoro::Task<void> AudioRecordingService::cancelRecording()
{
    const std::optional<QString> path = m_file ? m_currentPath : std::nullopt;
    co_await m_recorder->stop();
    releaseRecording();
    if (path)
        QFile::remove(*path);
}

void AudioRecordingService::abandonRecording()
{
    m_tasks.start(cancelRecording());
}

void AudioRecordingService::dispose()
{
    m_subscription.cancel();
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    if (m_level)
        std::exchange(m_level, nullptr)->close();
    if (m_pcm)
        std::exchange(m_pcm, nullptr)->close();
    if (m_recorder)
        m_recorder->dispose();
}

QCoro::Task<void> AudioRecordingService::removeOldRecordings(QString folder, Clock& clock, std::chrono::hours maxAge,
                                                             CancellationToken alive)
{
    if (alive.isCancelled())
        co_return;
    const QDateTime cutoff = clock.nowUtc().addSecs(-std::chrono::duration_cast<std::chrono::seconds>(maxAge).count());
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files)
        if (file.lastModified().toUTC() <= cutoff)
            QFile::remove(file.absoluteFilePath());
}

const Provider<AudioRecordingService> audioRecordingServiceProvider{[](Ref& ref) {
    auto service = std::make_unique<AudioRecordingService>(
        createSystemMicrophone(), [] { return LocalDatabase::documentsDirectory(); }, ref.read(clockProvider));
    ref.onDispose([raw = service.get()] { raw->dispose(); });
    return service;
}};

}  // namespace brelvo
