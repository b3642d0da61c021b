#include "dynamo_attributes.h"

#include "exceptions/format_exception.h"
#include "utils/json_cursor.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace brelvo {

namespace {

// Below 2^53 every integer is exact in a double, so integer text says the same number.
constexpr double kExactIntegerLimit = 9007199254740992.0;
constexpr double kTwoTo63 = 9223372036854775808.0;

// The record form drops nulls and knows no sets or binaries; the document form keeps all three.
enum class AttributeForm { Record, Document };

// The document form's marker members; see the header.
const QString kStringSet = QStringLiteral("$SS");
const QString kNumberSet = QStringLiteral("$NS");
const QString kBinary = QStringLiteral("$B");
const QString kBinarySet = QStringLiteral("$BS");
const QString kExactNumber = QStringLiteral("$N");
const QString kPlainMap = QStringLiteral("$M");

bool isMarker(const QString& key)
{
    return key == kStringSet || key == kNumberSet || key == kBinary || key == kBinarySet || key == kExactNumber
        || key == kPlainMap;
}

// The one marker of an object that stands for a value JSON has no kind for; empty for a map.
QString markerOf(const QJsonObject& object)
{
    return object.size() == 1 && isMarker(object.begin().key()) ? object.begin().key() : QString();
}

const char* typeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null: return "Null";
    case QJsonValue::Bool: return "bool";
    case QJsonValue::Double: return "double";
    case QJsonValue::String: return "String";
    case QJsonValue::Array: return "List";
    case QJsonValue::Object: return "Map";
    case QJsonValue::Undefined: return "Undefined";
    }
    return "unknown";
}

[[noreturn]] void throwUnsupportedValue(const QJsonValue& value)
{
    throw std::invalid_argument(std::string("Unsupported value type: ") + typeName(value.type()));
}

QString numberText(const QJsonValue& number)
{
    // An integer held as such may lie beyond a double's exact range; keep all its digits.
    if (number.toVariant().typeId() == QMetaType::LongLong)
        return QString::number(number.toInteger());
    return dynamoNumberText(number.toDouble());
}

// Past any exponent a stored number can have, and far from overflowing the exponent's sum.
constexpr qint64 kMostExponent = 1000000;

// A decimal text as sign, significant digits and power of ten, so that "1.50", "15e-1" and
// "1.5" compare equal. None when the text is no number.
struct DecimalParts {
    bool negative = false;
    QByteArray digits;
    qint64 exponent = 0;
    bool operator==(const DecimalParts&) const = default;
};

std::optional<DecimalParts> decimalParts(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    qsizetype i = 0;
    DecimalParts parts;
    if (i < latin.size() && (latin[i] == '-' || latin[i] == '+'))
        parts.negative = latin[i++] == '-';
    bool point = false;
    bool anyDigit = false;
    for (; i < latin.size() && (std::isdigit(static_cast<unsigned char>(latin[i])) || latin[i] == '.'); ++i) {
        if (latin[i] == '.') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        anyDigit = true;
        parts.digits += latin[i];
        if (point)
            --parts.exponent;
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < latin.size()) {
        if (latin[i] != 'e' && latin[i] != 'E')
            return std::nullopt;
        bool ok = false;
        const QByteArray written = latin.mid(i + 1);
        const qint64 exponent = written.toLongLong(&ok);
        static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
        // The table holds numbers up to 10^126: an exponent far past that is no number it holds,
        // and one this large must not overflow the sum below.
        if ((ok && std::abs(exponent) > kMostExponent)
            || (!ok && wholeNumber.match(QString::fromLatin1(written)).hasMatch()))
            throw FormatException(QStringLiteral("A number out of the table's range: ") + text.left(40));
        if (!ok)
            return std::nullopt;
        parts.exponent += exponent;
    }
    while (parts.digits.startsWith('0'))
        parts.digits.remove(0, 1);
    while (parts.digits.endsWith('0')) {
        parts.digits.chop(1);
        ++parts.exponent;
    }
    if (parts.digits.isEmpty())
        return DecimalParts{};
    return parts;
}

// An N text in the document form: the number when it is written back as the same number, else
// the text itself, so that nothing is rounded on the way through.
QJsonValue documentNumber(const QString& text)
{
    const QJsonValue number = parseDynamoNumber(text);
    const std::optional<DecimalParts> given = decimalParts(text);
    if (!number.isNull() && given && given == decimalParts(numberText(number)))
        return number;
    return QJsonObject{{kExactNumber, text}};
}

// The N text of a document number: a number, or a number kept as its text.
QString documentNumberText(const QJsonValue& value)
{
    if (value.isDouble())
        return numberText(value);
    if (value.isObject() && markerOf(value.toObject()) == kExactNumber) {
        const QJsonValue text = value.toObject().value(kExactNumber);
        if (text.isString())
            return text.toString();
    }
    throwUnsupportedValue(value);
}

QJsonArray memberTexts(const QJsonValue& members, bool numbers)
{
    if (!members.isArray())
        throwUnsupportedValue(members);
    QJsonArray texts;
    for (const QJsonValue& member : members.toArray()) {
        if (numbers)
            texts.append(documentNumberText(member));
        else if (member.isString())
            texts.append(member);
        else
            throwUnsupportedValue(member);
    }
    return texts;
}

QJsonObject toAttributes(const QJsonObject& map, AttributeForm form);

QJsonValue markedToAttribute(const QString& marker, const QJsonValue& inner)
{
    if (marker == kPlainMap) {
        if (!inner.isObject())
            throwUnsupportedValue(inner);
        return QJsonObject{{"M", toAttributes(inner.toObject(), AttributeForm::Document)}};
    }
    if (marker == kExactNumber || marker == kBinary) {
        if (!inner.isString())
            throwUnsupportedValue(inner);
        return QJsonObject{{marker.mid(1), inner}};
    }
    return QJsonObject{{marker.mid(1), memberTexts(inner, marker == kNumberSet)}};
}

QJsonValue toAttribute(const QJsonValue& value, AttributeForm form)
{
    switch (value.type()) {
    case QJsonValue::Null: return QJsonObject{{"NULL", true}};
    case QJsonValue::Bool: return QJsonObject{{"BOOL", value.toBool()}};
    case QJsonValue::String: return QJsonObject{{"S", value.toString()}};
    case QJsonValue::Double: return QJsonObject{{"N", numberText(value)}};
    case QJsonValue::Array: {
        QJsonArray list;
        for (const QJsonValue& element : value.toArray())
            list.append(toAttribute(element, form));
        return QJsonObject{{"L", list}};
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (form == AttributeForm::Document) {
            if (const QString marker = markerOf(object); !marker.isEmpty())
                return markedToAttribute(marker, object.begin().value());
        }
        return QJsonObject{{"M", toAttributes(object, form)}};
    }
    case QJsonValue::Undefined: break;
    }
    throwUnsupportedValue(value);
}

QJsonObject toAttributes(const QJsonObject& map, AttributeForm form)
{
    QJsonObject attributes;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.value().isNull() && form == AttributeForm::Record)
            continue;
        attributes.insert(it.key(), toAttribute(it.value(), form));
    }
    return attributes;
}

QJsonObject fromAttributes(const QJsonObject& attributes, AttributeForm form);

QJsonValue fromAttribute(const QJsonValue& attribute, AttributeForm form)
{
    const QJsonObject tagged = attribute.toObject();
    const bool document = form == AttributeForm::Document;
    if (tagged.contains("S"))
        return tagged.value("S").toString();
    if (tagged.contains("N")) {
        const QString text = tagged.value("N").toString();
        return document ? documentNumber(text) : parseDynamoNumber(text);
    }
    if (tagged.contains("BOOL"))
        return tagged.value("BOOL").toBool();
    if (tagged.contains("NULL"))
        return QJsonValue::Null;
    if (tagged.contains("L")) {
        QJsonArray list;
        for (const QJsonValue& element : tagged.value("L").toArray())
            list.append(fromAttribute(element, form));
        return list;
    }
    if (tagged.contains("M")) {
        const QJsonObject map = fromAttributes(tagged.value("M").toObject(), form);
        if (document && !markerOf(map).isEmpty())
            return QJsonObject{{kPlainMap, map}};
        return map;
    }
    if (tagged.contains("SS"))
        return document ? QJsonValue(QJsonObject{{kStringSet, tagged.value("SS")}}) : tagged.value("SS");
    if (tagged.contains("NS")) {
        QJsonArray numbers;
        for (const QJsonValue& text : tagged.value("NS").toArray())
            numbers.append(document ? documentNumber(text.toString()) : parseDynamoNumber(text.toString()));
        return document ? QJsonValue(QJsonObject{{kNumberSet, numbers}}) : QJsonValue(numbers);
    }
    if (document && tagged.contains("B"))
        return QJsonObject{{kBinary, tagged.value("B")}};
    if (document && tagged.contains("BS"))
        return QJsonObject{{kBinarySet, tagged.value("BS")}};
    return QJsonValue::Null;   // binaries: no record of the application holds one
}

QJsonObject fromAttributes(const QJsonObject& attributes, AttributeForm form)
{
    QJsonObject map;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        QJsonValue value = fromAttribute(it.value(), form);
        if (value.isNull() && form == AttributeForm::Record)
            continue;
        map.insert(it.key(), value);
    }
    return map;
}

QJsonValue toFloating(const QJsonValue& value)
{
    if (value.isDouble()) {
        // An integer no double equals (beyond 2^53, odd) stays as it is rather than be rounded.
        if (value.toVariant().typeId() == QMetaType::LongLong) {
            const qint64 integer = value.toInteger();
            const double floating = static_cast<double>(integer);
            if (floating >= kTwoTo63 || static_cast<qint64>(floating) != integer)
                return value;
        }
        return QJsonValue(value.toDouble());
    }
    if (value.isObject())
        return decimalMap(value.toObject());
    if (value.isArray()) {
        QJsonArray list;
        for (const QJsonValue& element : value.toArray())
            list.append(toFloating(element));
        return list;
    }
    return value;
}

// ---- the record form straight from an answer's text ----

// Reads a table's answer text and writes it again with each item of its "Items" in the record
// form, so that one parse of the result gives what ddbToJson of each parsed item gives. It takes
// only the forms whose record value it can write exactly; anything else (a null to leave out of a
// map, a binary, a tag it does not know, a number text outside the plain forms) stops it, and the
// caller reads the answer the long way.
class RecordText : JsonCursor {
public:
    explicit RecordText(const QByteArray& text) : JsonCursor(text.constData(), text.constData() + text.size())
    {
        m_out.reserve(text.size());
    }

    std::optional<QByteArray> answer()
    {
        if (!object([this] { return m_key == "\"Items\"" ? items() : copyValue(); }))
            return std::nullopt;
        skipBlanks();
        if (m_at != m_end)
            return std::nullopt;
        return std::move(m_out);
    }

private:

    // A string token as it stands, quotes and escapes included; the final parse checks it.
    std::optional<std::string_view> stringToken()
    {
        skipBlanks();
        if (m_at == m_end || *m_at != '"')
            return std::nullopt;
        const char* start = m_at++;
        while (m_at != m_end && *m_at != '"') {
            if (*m_at == '\\' && ++m_at == m_end)
                return std::nullopt;
            ++m_at;
        }
        if (m_at == m_end)
            return std::nullopt;
        ++m_at;
        return std::string_view(start, m_at - start);
    }

    // Any value as it stands: nesting followed, strings skipped whole; the final parse checks it.
    bool copyValue()
    {
        skipBlanks();
        const char* start = m_at;
        if (m_at == m_end)
            return false;
        if (*m_at == '"') {
            if (!stringToken())
                return false;
        } else if (*m_at == '{' || *m_at == '[') {
            int depth = 0;
            do {
                const char c = *m_at;
                if (c == '"') {
                    if (!stringToken())
                        return false;
                    continue;
                }
                if (c == '{' || c == '[')
                    ++depth;
                else if (c == '}' || c == ']')
                    --depth;
                ++m_at;
            } while (depth > 0 && m_at != m_end);
            if (depth != 0)
                return false;
        } else {
            while (m_at != m_end && *m_at != ',' && *m_at != '}' && *m_at != ']' && *m_at != ' ' && *m_at != '\n'
                   && *m_at != '\r' && *m_at != '\t')
                ++m_at;
            if (m_at == start)
                return false;
        }
        m_out.append(start, m_at - start);
        return true;
    }

    // "{" members "}", each key written as it stands and its value by `member`, m_key naming it.
    template <typename Member>
    bool object(Member member)
    {
        if (!take('{'))
            return false;
        m_out += '{';
        if (take('}')) {
            m_out += '}';
            return true;
        }
        for (bool first = true;; first = false) {
            const std::optional<std::string_view> key = stringToken();
            if (!key || !take(':'))
                return false;
            if (!first)
                m_out += ',';
            m_out.append(key->data(), key->size());
            m_out += ':';
            m_key = *key;
            if (!member())
                return false;
            if (take('}'))
                break;
            if (!take(','))
                return false;
        }
        m_out += '}';
        return true;
    }

    template <typename Element>
    bool array(Element element)
    {
        if (!take('['))
            return false;
        m_out += '[';
        if (take(']')) {
            m_out += ']';
            return true;
        }
        for (bool first = true;; first = false) {
            if (!first)
                m_out += ',';
            if (!element())
                return false;
            if (take(']'))
                break;
            if (!take(','))
                return false;
        }
        m_out += ']';
        return true;
    }

    bool items()
    {
        if (m_itemsSeen)
            return false;
        m_itemsSeen = true;
        return array([this] { return attributeMap(); });
    }

    bool attributeMap()
    {
        return object([this] { return attribute(false); });
    }

    // One tagged value {"<tag>": payload}; `inList` where a null is written rather than left out.
    bool attribute(bool inList)
    {
        if (!take('{'))
            return false;
        const std::optional<std::string_view> tag = stringToken();
        if (!tag || !take(':'))
            return false;
        bool written = false;
        if (*tag == "\"S\"") {
            const std::optional<std::string_view> text = stringToken();
            if (text) {
                m_out.append(text->data(), text->size());
                written = true;
            }
        } else if (*tag == "\"N\"") {
            written = number();
        } else if (*tag == "\"BOOL\"") {
            written = literal("true") || literal("false");
        } else if (*tag == "\"NULL\"") {
            // Left out of a map, which only the long way does.
            written = inList && (literal("true", false) || literal("false", false));
            if (written)
                m_out += "null";
        } else if (*tag == "\"L\"") {
            written = array([this] { return attribute(true); });
        } else if (*tag == "\"M\"") {
            written = attributeMap();
        } else if (*tag == "\"SS\"") {
            written = copyValue();
        } else if (*tag == "\"NS\"") {
            written = array([this] { return number(); });
        }
        return written && take('}');
    }

    bool literal(std::string_view word, bool write = true)
    {
        skipBlanks();
        if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        if (write)
            m_out.append(word.data(), word.size());
        return true;
    }

    // An N text in the plain forms ("-12", "3.50", "1e-7"), written as parseDynamoNumber reads it:
    // integer text for an integer, else the double in a form that parses back as a double.
    bool number()
    {
        const std::optional<std::string_view> token = stringToken();
        if (!token || token->size() < 3)
            return false;
        const std::string_view text = token->substr(1, token->size() - 2);
        std::size_t i = text[0] == '-' ? 1 : 0;
        const std::size_t digitsFrom = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == digitsFrom)
            return false;
        char buffer[40];
        if (i == text.size()) {
            // Up to 18 digits is always a 64-bit integer.
            if (i - digitsFrom > 18)
                return false;
            qint64 integer = 0;
            if (std::from_chars(text.data(), text.data() + text.size(), integer).ec != std::errc())
                return false;
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, integer);
            m_out.append(buffer, written.ptr - buffer);
            return true;
        }
        if (text[i] == '.') {
            const std::size_t fractionFrom = ++i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9')
                ++i;
            if (i == fractionFrom)
                return false;
        }
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            if (i < text.size() && (text[i] == '-' || text[i] == '+'))
                ++i;
            const std::size_t exponentFrom = i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - exponentFrom < 4)
                ++i;
            if (i == exponentFrom)
                return false;
        }
        if (i != text.size())
            return false;
        double value = 0;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
        // Out of a double's range either way, or below its normal numbers: the long way.
        const bool nonzero =
            text.substr(0, text.find_first_of("eE")).find_first_of("123456789") != std::string_view::npos;
        if (read.ec != std::errc() || read.ptr != text.data() + text.size() || !std::isfinite(value)
            || (nonzero && std::fabs(value) < std::numeric_limits<double>::min()))
            return false;
        std::to_chars_result written;
        if (std::trunc(value) == value) {
            // Past 2^53 it stays a double, which no text parses back as: the parse makes it an integer.
            if (std::fabs(value) >= kExactIntegerLimit)
                return false;
            written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<qint64>(value));
        } else {
            written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        }
        m_out.append(buffer, written.ptr - buffer);
        return true;
    }

    QByteArray m_out;
    std::string_view m_key;
    bool m_itemsSeen = false;
};

}  // namespace

QJsonObject jsonToDdb(const QJsonObject& record)
{
    return toAttributes(record, AttributeForm::Record);
}

QJsonValue jsonValueToDdb(const QJsonValue& value)
{
    return toAttribute(value, AttributeForm::Record);
}

QJsonObject ddbToJson(const QJsonObject& attributes)
{
    return fromAttributes(attributes, AttributeForm::Record);
}

QJsonValue ddbValueToJson(const QJsonValue& attribute)
{
    return fromAttribute(attribute, AttributeForm::Record);
}

std::optional<QJsonObject> answerWithRecordItems(const QByteArray& text)
{
    if (std::optional<QByteArray> records = RecordText(text).answer()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*records, &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            return document.object();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject answer = document.object();
    const QLatin1StringView itemsKey("Items");
    if (answer.contains(itemsKey)) {
        QJsonArray items;
        for (const QJsonValue& item : answer.value(itemsKey).toArray())
            items.append(ddbToJson(item.toObject()));
        answer.insert(itemsKey, items);
    }
    return answer;
}

QJsonObject documentToDdb(const QJsonObject& document)
{
    return toAttributes(document, AttributeForm::Document);
}

QJsonObject ddbToDocument(const QJsonObject& attributes)
{
    return fromAttributes(attributes, AttributeForm::Document);
}

QJsonValue documentStringSet(const QStringList& members)
{
    return QJsonObject{{kStringSet, QJsonArray::fromStringList(members)}};
}

QJsonValue documentNumberSet(const QJsonArray& members)
{
    return QJsonObject{{kNumberSet, members}};
}

QJsonValue documentBinary(const QByteArray& bytes)
{
    return QJsonObject{{kBinary, QString::fromLatin1(bytes.toBase64())}};
}

QJsonValue documentBinarySet(const QList<QByteArray>& members)
{
    QJsonArray encoded;
    for (const QByteArray& member : members)
        encoded.append(QString::fromLatin1(member.toBase64()));
    return QJsonObject{{kBinarySet, encoded}};
}

QJsonValue documentExactNumber(const QString& text)
{
    return QJsonObject{{kExactNumber, text}};
}

QJsonObject decimalMap(const QJsonObject& map)
{
    QJsonObject converted;
    for (auto it = map.begin(); it != map.end(); ++it)
        converted.insert(it.key(), toFloating(it.value()));
    return converted;
}

QString dynamoNumberText(double value)
{
    if (std::trunc(value) == value && std::fabs(value) < kExactIntegerLimit)
        return QString::number(static_cast<qint64>(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QJsonValue parseDynamoNumber(const QString& text)
{
    bool ok = false;
    const qint64 integer = text.toLongLong(&ok);
    if (ok)
        return QJsonValue(integer);
    const double number = text.toDouble(&ok);
    if (!ok)
        return QJsonValue::Null;
    if (std::trunc(number) == number && std::fabs(number) < kExactIntegerLimit)
        return QJsonValue(static_cast<qint64>(number));
    return QJsonValue(number);
}

}  // namespace brelvo
