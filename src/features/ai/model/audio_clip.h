#pragma once

// One recorded clip on the device's disk, and what transcribing it gives.

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <stdexcept>

namespace brelvo {

class AudioClipReadException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AudioClip {
    QString path;
    QString mimeType;   // "audio/wav"
    int sampleRate = 16000;

    // The whole file; AudioClipReadException when it cannot be read.
    QCoro::Task<QByteArray> readBytes() const;
};

struct TranscriptionResult {
    QString text;   // may be empty
};

}  // namespace brelvo
