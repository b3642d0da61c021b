/*
 * Builds and parses the binary messages of the streaming transcription and adds the service's
 * replies up into a running text. A message is a 12-byte prelude, the headers, the payload and a
 * closing checksum, with all numbers big-endian. Encoding writes these in order, since each
 * checksum covers the bytes already written. Decoding checks the length and checksum before it
 * walks the headers, and HeardSoFar then sorts the message by its headers into an error, a
 * transcript or something to ignore.
 */
#include "features/ai/services/event_stream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QtEndian>

#include <array>

namespace brelvo {

namespace {

// Total length, headers length and the checksum of those two, four bytes each.
constexpr int preludeBytes = 12;
constexpr int crcBytes = 4;

std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        // Eight shift steps, one per bit, lowest bit first. For n = 128 seven plain shifts leave
        // 1, and the eighth gives 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

void appendBigEndian32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

void appendStringHeader(QByteArray& out, const QByteArray& name, const QByteArray& value)
{
    // The name's length has to fit one byte and the value's length two, so names end at 255 bytes
    // and values at 65535.
    out.append(char(name.size()));
    out.append(name);
    out.append(char(7));
    char length[2];
    qToBigEndian(quint16(value.size()), length);
    out.append(length, 2);
    out.append(value);
}

// Strict: a name or kept value that is no UTF-8 fails the message.
QString strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatException(QStringLiteral("event message header is not UTF-8"));
    return text;
}

}  // namespace

TranscribeStreamingException::TranscribeStreamingException(QString type, QString message)
    : std::runtime_error(("TranscribeStreamingException(" + type + ": " + message + ")").toStdString()),
      m_type(std::move(type)),
      m_message(std::move(message))
{
}

quint32 crc32Of(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = makeCrcTable();
    // The register starts with all bits set and is inverted at the end, so empty input gives 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray encodeEventMessage(const QByteArray& payload)
{
    // The headers are the same for every audio message, so they are built once: 41 + 25 + 22 = 88
    // bytes.
    static const QByteArray headers = [] {
        QByteArray h;
        appendStringHeader(h, ":content-type", "application/octet-stream");
        appendStringHeader(h, ":event-type", "AudioEvent");
        appendStringHeader(h, ":message-type", "event");
        return h;
    }();
    // The total counts itself and both checksums: an empty payload makes 12 + 88 + 4 = 104 bytes.
    const qsizetype total = preludeBytes + headers.size() + payload.size() + crcBytes;
    QByteArray message;
    message.reserve(total);
    appendBigEndian32(message, quint32(total));
    appendBigEndian32(message, quint32(headers.size()));
    // The checksum is worked out before it is appended, so it covers just the two lengths; the
    // closing one covers everything before it, this one included.
    appendBigEndian32(message, crc32Of(message));
    message.append(headers);
    message.append(payload);
    appendBigEndian32(message, crc32Of(message));
    return message;
}

EventMessage decodeEventMessage(const QByteArray& frame)
{
    // 16 bytes is the smallest possible message, and the fixed-position reads below rely on it.
    if (frame.size() < preludeBytes + crcBytes)
        throw FormatException(QStringLiteral("event message too short"));
    const quint32 total = bigEndian32(frame, 0);
    if (total != quint32(frame.size()))
        throw FormatException(QStringLiteral("event message is %1 bytes, says %2").arg(frame.size()).arg(total));
    if (bigEndian32(frame, frame.size() - crcBytes) != crc32Of(frame.first(frame.size() - crcBytes)))
        throw FormatException(QStringLiteral("event message checksum does not match"));
    const qsizetype headersEnd = preludeBytes + qsizetype(bigEndian32(frame, 4));
    // Without this limit the header walk could read into the checksum, and the payload length
    // below could turn negative.
    if (headersEnd > frame.size() - crcBytes)
        throw FormatException(QStringLiteral("event message headers run past its end"));

    EventMessage message;
    qsizetype at = preludeBytes;
    // Has to be called before each read, because the lengths inside the headers come from the
    // message and are not yet known to fit.
    auto need = [&](qsizetype bytes) {
        if (at + bytes > headersEnd)
            throw FormatException(QStringLiteral("event message headers run past their length"));
    };
    while (at < headersEnd) {
        need(1);
        const int nameLength = quint8(frame[at++]);
        // The extra byte is the type that follows the name.
        need(nameLength + 1);
        const QString name = strictUtf8(frame.mid(at, nameLength));
        at += nameLength;
        const int type = quint8(frame[at++]);
        qsizetype valueLength = 0;
        // The length matters even for types that are not kept, because the next header starts
        // right after the value. Types 6 and 7 carry their own two-byte length; the others are
        // fixed.
        switch (type) {
        case 0:
        case 1:
            break;
        case 2:
            valueLength = 1;
            break;
        case 3:
            valueLength = 2;
            break;
        case 4:
            valueLength = 4;
            break;
        case 5:
        case 8:
            valueLength = 8;
            break;
        case 9:
            valueLength = 16;
            break;
        case 6:
        case 7:
            need(2);
            valueLength = qFromBigEndian<quint16>(frame.constData() + at);
            at += 2;
            break;
        default:
            throw FormatException(QStringLiteral("unknown event header type %1").arg(type));
        }
        need(valueLength);
        // Of two string headers with the same name, the later one stays.
        if (type == 7)
            message.headers.insert(name, strictUtf8(frame.mid(at, valueLength)));
        at += valueLength;
    }
    message.payload = frame.mid(headersEnd, frame.size() - crcBytes - headersEnd);
    return message;
}

QString HeardSoFar::text() const
{
    // Finals "good morning" and "two teas" with the partial "and a" read "good morning two teas
    // and a".
    QStringList parts = m_finals;
    if (!m_partial.isEmpty())
        parts.append(m_partial);
    return parts.join(QLatin1Char(' '));
}

bool HeardSoFar::add(const QByteArray& frame)
{
    const EventMessage message = decodeEventMessage(frame);
    const QString kind = message.headers.value(QStringLiteral(":message-type"));
    if (kind == QLatin1String("exception") || kind == QLatin1String("error")) {
        // The name is looked for in the exception header, then in the error code, and is plain
        // "error" if neither is there.
        QString type = message.headers.value(QStringLiteral(":exception-type"));
        if (type.isEmpty())
            type = message.headers.value(QStringLiteral(":error-code"), QStringLiteral("error"));
        throw TranscribeStreamingException(type, QString::fromUtf8(message.payload));
    }
    if (message.headers.value(QStringLiteral(":event-type")) != QLatin1String("TranscriptEvent"))
        return false;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message.payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FormatException(QStringLiteral("transcript event is not a JSON object"));
    // Missing keys give an empty array, so such an event changes nothing and add returns false.
    const QJsonArray results =
        document.object().value(QStringLiteral("Transcript")).toObject().value(QStringLiteral("Results")).toArray();

    const QString before = text();
    for (const QJsonValue& value : results) {
        const QJsonObject result = value.toObject();
        const QJsonArray alternatives = result.value(QStringLiteral("Alternatives")).toArray();
        if (alternatives.isEmpty())
            continue;
        const QString words = alternatives.first().toObject().value(QStringLiteral("Transcript")).toString().trimmed();
        // A partial result replaces the one before it instead of adding to it; an empty one leaves
        // the shown words in place.
        if (result.value(QStringLiteral("IsPartial")).toBool()) {
            if (!words.isEmpty())
                m_partial = words;
        } else {
            if (!words.isEmpty())
                m_finals.append(words);
            // The final segment takes the partial's place; keeping both would show the same words
            // twice.
            m_partial.clear();
        }
    }
    return text() != before;
}

}  // namespace brelvo
