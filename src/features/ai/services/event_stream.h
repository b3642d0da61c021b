#pragma once

// Amazon's event-stream framing, as the streaming transcription speaks it over its WebSocket:
// audio events out, transcript events in, and the running text they add up to.

#include "exceptions/format_exception.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace brelvo {

// One decoded message: its string headers (others are skipped) and its payload.
struct EventMessage {
    QMap<QString, QString> headers;
    QByteArray payload;
};

// An exception or error event of the streaming service.
class TranscribeStreamingException : public std::runtime_error {
public:
    TranscribeStreamingException(QString type, QString message);
    const QString& type() const { return m_type; }
    const QString& message() const { return m_message; }

private:
    QString m_type;
    QString m_message;
};

// The IEEE CRC-32 of zlib.
quint32 crc32Of(const QByteArray& bytes);

// One "AudioEvent" message carrying `payload` (empty: the end of the audio).
QByteArray encodeEventMessage(const QByteArray& payload);
// Throws FormatException for a frame that is cut, damaged or of an unknown header type.
EventMessage decodeEventMessage(const QByteArray& frame);

// The running transcript of one streaming session: the final segments, then the partial one.
class HeardSoFar {
public:
    // Decodes one message of the service; whether `text` changed. Throws
    // TranscribeStreamingException for the service's exception and error events, FormatException
    // for a malformed message.
    bool add(const QByteArray& frame);
    QString text() const;

private:
    QStringList m_finals;
    QString m_partial;
};

}  // namespace brelvo
