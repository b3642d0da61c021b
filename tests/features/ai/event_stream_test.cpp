/*
 * Checks the event stream codec against two independent implementations, then the transcript
 * reader that works on its frames. The framing tests run Node and Python as child processes and
 * pass frames as base64 inside JSON. The failure tests build frames by hand: header() makes one
 * header, sealed() adds lengths and checksums, and decodeFailure() turns the exception into text
 * to compare. HeardSoFar is fed with frames from the same helpers, and the order of the events
 * matters because its text builds up from one to the next.
 */
#include "features/ai/services/event_stream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Runs `script` in `program` with `input` on stdin and gives its JSON answer.
QJsonObject runChecker(const QString& program, const QStringList& arguments, const QJsonObject& input)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(20000))
        throw std::runtime_error(program.toStdString() + " is missing: run scripts/setup");
    process.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    // Both scripts read stdin to its end before they answer, so the channel has to be closed after
    // the write. Without this the child keeps waiting and the wait below runs to its full 60
    // seconds.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QByteArray out = process.readAllStandardOutput();
    if (process.exitCode() != 0)
        throw std::runtime_error("checker failed: " + process.readAllStandardError().toStdString());
    // Output that is not a JSON object gives an empty QJsonObject here, not an error. The tests
    // therefore assert the array sizes before they index into the answer.
    return QJsonDocument::fromJson(out).object();
}

// The pinned @smithy/eventstream-codec encodes `messages` (headers of every type) and decodes
// `frames`; our codec shares nothing with it.
const char* smithyScript = R"(
const { EventStreamCodec, Int64 } = require(process.argv[1]);
const codec = new EventStreamCodec((b) => new TextDecoder().decode(b), (s) => new TextEncoder().encode(s));
let input = ''; process.stdin.on('data', (d) => input += d); process.stdin.on('end', () => {
  const request = JSON.parse(input);
  const encoded = request.messages.map((m) => Buffer.from(codec.encode({
    headers: {
      ':message-type': { type: 'string', value: m.messageType },
      ':event-type': { type: 'string', value: m.eventType },
      'flag': { type: 'boolean', value: true },
      'off': { type: 'boolean', value: false },
      'tiny': { type: 'byte', value: 7 },
      'small': { type: 'short', value: 300 },
      'count': { type: 'integer', value: 70000 },
      'big': { type: 'long', value: Int64.fromNumber(5000000000) },
      'blob': { type: 'binary', value: new Uint8Array([1, 2, 3]) },
      'when': { type: 'timestamp', value: new Date(1700000000000) },
      'id': { type: 'uuid', value: '0f8fad5b-d9cb-469f-a165-70867728950e' },
      'note': { type: 'string', value: m.note },
    },
    body: Buffer.from(m.payload, 'base64') })).toString('base64'));
  const decoded = request.frames.map((f) => {
    const message = codec.decode(new Uint8Array(Buffer.from(f, 'base64')));
    const headers = {};
    for (const [name, header] of Object.entries(message.headers)) headers[name] = [header.type, String(header.value)];
    return { headers, body: Buffer.from(message.body).toString('base64') };
  });
  process.stdout.write(JSON.stringify({ encoded, decoded }));
});
)";

// botocore's EventStreamBuffer only decodes; it checks both checksums.
const char* botocoreScript = R"(
import base64, json, sys
from botocore.eventstream import EventStreamBuffer
out = []
for frame in json.load(sys.stdin)["frames"]:
    buffer = EventStreamBuffer()
    buffer.add_data(base64.b64decode(frame))
    for message in buffer:
        out.append({"headers": message.headers, "body": base64.b64encode(message.payload).decode()})
print(json.dumps({"decoded": out}))
)";

// Goes in as the argument after the script: under node -e, process.argv[1] is the first extra
// argument. The macro has to expand to a string literal for QStringLiteral.
QString smithyPath()
{
    return QStringLiteral(BRELVO_DEVSTACK_NODE_MODULES) + "/@smithy/eventstream-codec";
}

QString b64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Covers no payload, one byte, a length that needs more than one byte, and bytes that are not
// valid UTF-8. The hex form is needed because a C string would end at the 00. Both directions loop
// over this list, so a new entry is tested both ways.
const QList<QByteArray> payloads{QByteArray(), QByteArray("x"), QByteArray(3200, '\x01'),
                                 QByteArray::fromHex("00ff7f80") + QByteArray("ü", -1)};

TEST(EventStreamFraming, SmithysMessagesDecodeWithOursKeepingOnlyStringHeaders)
{
    // "note" is the last header the script writes, behind the boolean, number, binary, timestamp
    // and uuid ones. It comes out right only if the decoder steps over each skipped value by its
    // exact length.
    QJsonArray messages;
    for (const QByteArray& payload : payloads)
        messages.append(QJsonObject{{"messageType", "event"}, {"eventType", "TranscriptEvent"}, {"note", "café ☕"},
                                    {"payload", b64(payload)}});
    // The script maps over both arrays, so the unused one is still sent, empty; without it the
    // script would throw on undefined.
    const QJsonObject answer = runChecker("node", {"-e", smithyScript, smithyPath()},
                                          QJsonObject{{"messages", messages}, {"frames", QJsonArray()}});
    const QJsonArray encoded = answer.value("encoded").toArray();
    ASSERT_EQ(encoded.size(), payloads.size()) << "the pinned codec did not run: run scripts/setup";
    for (int i = 0; i < payloads.size(); ++i) {
        const EventMessage message = decodeEventMessage(QByteArray::fromBase64(encoded.at(i).toString().toLatin1()));
        EXPECT_EQ(message.payload, payloads[i]);
        // Three of the twelve headers are strings. The uuid is a type of its own on the wire, so
        // it is dropped although the script writes it as text.
        const QMap<QString, QString> strings{
            {":message-type", "event"}, {":event-type", "TranscriptEvent"}, {"note", "café ☕"}};
        EXPECT_EQ(message.headers, strings);
    }
}

// The size check at the end adds up like this: a string header costs 4 bytes beyond its name and
// value, one for the name length, one for the type and two for the value length. That makes 41 for
// ":content-type", 25 for ":event-type" and 22 for ":message-type", together 88, and 114 for the
// whole frame.
TEST(EventStreamFraming, OursDecodeWithSmithyAndWithBotocore)
{
    QJsonArray frames;
    for (const QByteArray& payload : payloads)
        frames.append(b64(encodeEventMessage(payload)));
    const QJsonArray smithy = runChecker("node", {"-e", smithyScript, smithyPath()},
                                         QJsonObject{{"messages", QJsonArray()}, {"frames", frames}})
                                  .value("decoded")
                                  .toArray();
    const QJsonArray botocore =
        runChecker("python3", {"-c", botocoreScript}, QJsonObject{{"frames", frames}}).value("decoded").toArray();
    ASSERT_EQ(smithy.size(), payloads.size());
    ASSERT_EQ(botocore.size(), payloads.size());
    // The Smithy script reports each header as a type and value pair, so this also proves the type
    // byte we write; botocore hands over bare values. Header order is not compared, since
    // QJsonObject compares by key.
    const QJsonObject typedHeaders{{":content-type", QJsonArray{"string", "application/octet-stream"}},
                                   {":event-type", QJsonArray{"string", "AudioEvent"}},
                                   {":message-type", QJsonArray{"string", "event"}}};
    const QJsonObject plainHeaders{
        {":content-type", "application/octet-stream"}, {":event-type", "AudioEvent"}, {":message-type", "event"}};
    for (int i = 0; i < payloads.size(); ++i) {
        const QJsonObject fromSmithy = smithy.at(i).toObject();
        const QJsonObject fromBotocore = botocore.at(i).toObject();
        EXPECT_EQ(fromSmithy.value("headers").toObject(), typedHeaders);
        EXPECT_EQ(fromSmithy.value("body").toString(), b64(payloads[i]));
        EXPECT_EQ(fromBotocore.value("headers").toObject(), plainHeaders);
        EXPECT_EQ(fromBotocore.value("body").toString(), b64(payloads[i]));
    }
    // Exactly the message's size: prelude, the three headers, the payload and the checksum.
    EXPECT_EQ(encodeEventMessage(QByteArray(10, 'a')).size(), 12 + 88 + 10 + 4);
}

// A frame with its checksums made right after its bytes were built by hand.
QByteArray sealed(QByteArray headers, const QByteArray& payload)
{
    // The total counts the whole frame, its own four bytes and the last checksum included. A
    // 5-byte header without payload gives 12 + 5 + 0 + 4 = 21.
    QByteArray frame(8, '\0');
    qToBigEndian(quint32(12 + headers.size() + payload.size() + 4), frame.data());
    qToBigEndian(quint32(headers.size()), frame.data() + 4);
    QByteArray crc(4, '\0');
    // The first checksum covers just the 8 length bytes, the second everything before itself, the
    // first checksum included. So the second can only be made once the frame is put together.
    qToBigEndian(crc32Of(frame), crc.data());
    frame += crc + headers + payload;
    qToBigEndian(crc32Of(frame), crc.data());
    return frame + crc;
}

// No value length is added here. For types of variable length, such as 6 and 7, the caller puts
// the two length bytes in front of the value. The name must fit its single length byte.
QByteArray header(const QByteArray& name, char type, const QByteArray& value)
{
    return char(name.size()) + name + type + value;
}

// Gives a fixed text when nothing is thrown, so a frame that decodes by mistake fails the
// comparison readably. Exceptions of other types pass through and fail the test.
QString decodeFailure(const QByteArray& frame)
{
    try {
        decodeEventMessage(frame);
    } catch (const FormatException& error) {
        return error.userMessage();
    }
    return QStringLiteral("(decoded)");
}

TEST(EventStreamFraming, BrokenFramesSayWhatIsWrong)
{
    // The smallest frame is 16 bytes, a 12-byte prelude and a 4-byte checksum, so 15 is one short.
    EXPECT_EQ(decodeFailure(QByteArray(15, '\0')), "event message too short");
    // The prelude checksum stays zero here, so the expected text also shows that the length is
    // compared before the checksums.
    QByteArray ninety(90, '\0');
    qToBigEndian(quint32(100), ninety.data());
    EXPECT_EQ(decodeFailure(ninety), "event message is 90 bytes, says 100");
    QByteArray damaged = encodeEventMessage("audio");
    // From the end, four bytes are the checksum and the fifth is the "o", so this overwrites the
    // "i" of "audio". The lengths still agree and only the checksum can tell.
    damaged[damaged.size() - 6] = 'X';
    EXPECT_EQ(decodeFailure(damaged), "event message checksum does not match");
    EXPECT_EQ(decodeFailure(sealed(header("odd", 10, ""), "")), "unknown event header type 10");

    // 0002 is the length and abcd the value of the binary header. It has to be stepped over
    // without ending the parse for "kept" to be found.
    const QByteArray bytesThenString =
        header("blob", 6, QByteArray::fromHex("0002abcd")) + header("kept", 7, QByteArray::fromHex("0002") + "ok");
    const EventMessage message = decodeEventMessage(sealed(bytesThenString, "body"));
    EXPECT_EQ(message.headers, (QMap<QString, QString>{{"kept", "ok"}}));
    EXPECT_EQ(message.payload, "body");
}

QByteArray transcriptEvent(const QJsonArray& results)
{
    const QByteArray payload =
        QJsonDocument(QJsonObject{{"Transcript", QJsonObject{{"Results", results}}}}).toJson(QJsonDocument::Compact);
    // Adds the two-byte big-endian length that header() leaves out. ":message-type" with "event"
    // becomes 1 + 13 + 1 + 2 + 5 = 22 bytes.
    auto string = [](const QByteArray& name, const QByteArray& value) {
        QByteArray length(2, '\0');
        qToBigEndian(quint16(value.size()), length.data());
        return header(name, 7, length + value);
    };
    return sealed(string(":message-type", "event") + string(":event-type", "TranscriptEvent"), payload);
}

QJsonObject result(const QString& words, bool partial)
{
    return QJsonObject{{"IsPartial", partial}, {"Alternatives", QJsonArray{QJsonObject{{"Transcript", words}}}}};
}

TEST(HeardSoFar, PartialsAreReplacedAndFinalsKept)
{
    HeardSoFar heard;
    QStringList emitted;
    // "two" gives way to "two flat", the final is trimmed and kept, and the next partial is joined
    // to it with a space. text() is read only when add() returns true.
    for (const auto& [words, partial] : {std::pair{"two", true}, std::pair{"two flat", true},
                                         std::pair{" two flat whites ", false}, std::pair{"and a", true}}) {
        if (heard.add(transcriptEvent({result(words, partial)})))
            emitted << heard.text();
    }
    EXPECT_EQ(emitted, (QStringList{"two", "two flat", "two flat whites", "two flat whites and a"}));

    // Results without words, without alternatives or without any field at all are passed over:
    // add() returns false and does not throw.
    EXPECT_FALSE(heard.add(transcriptEvent({result("", true), result(" ", true)})));
    EXPECT_FALSE(heard.add(transcriptEvent({QJsonObject{{"Alternatives", QJsonArray{}}}, QJsonObject{}})));
    // A final without words drops the partial ones.
    EXPECT_TRUE(heard.add(transcriptEvent({result("", false)})));
    EXPECT_EQ(heard.text(), "two flat whites");
    // encodeEventMessage() labels its frame AudioEvent, and this payload is not JSON. Such a frame
    // returns false as well.
    EXPECT_FALSE(heard.add(encodeEventMessage("not a transcript")));
}

TEST(HeardSoFar, TheServicesExceptionEventsAreRaisedWithTheirType)
{
    auto string = [](const QByteArray& name, const QByteArray& value) {
        QByteArray length(2, '\0');
        qToBigEndian(quint16(value.size()), length.data());
        return header(name, 7, length + value);
    };
    HeardSoFar heard;
    try {
        // A lone ff byte is not valid UTF-8. It is replaced in decoding, so the rest of the
        // service's text still reaches the exception.
        heard.add(sealed(string(":message-type", "exception") + string(":exception-type", "BadRequestException"),
                         "Your request timed out \xff"));
        // FAIL() returns from the test and throws nothing, so the catch below cannot take it for
        // the expected exception.
        FAIL() << "no exception";
    } catch (const TranscribeStreamingException& error) {
        EXPECT_EQ(error.type(), "BadRequestException");
        EXPECT_EQ(error.message(), QString::fromUtf8("Your request timed out \xff"));
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("TranscribeStreamingException(BadRequestException: "));
    }
    try {
        // There is no ":exception-type" header this time, and type() reads "error", the same word
        // as the message type.
        heard.add(sealed(string(":message-type", "error"), "oops"));
        FAIL() << "no exception";
    } catch (const TranscribeStreamingException& error) {
        EXPECT_EQ(error.type(), "error");
    }
}

}  // namespace
}  // namespace brelvo
