/*
 * Decodes a briefing's JSON into Briefing and Finding values, and splits a finding's values into
 * lines and facts. briefingFromJson walks the two lists and hands each element, with the key order
 * recorded for it, to findingFrom, which reads the members through the small helpers above it.
 * Those helpers take a missing key and a null alike as absent, and go through wrongType for a
 * value of another type. That exception is not caught here, so one malformed finding fails the
 * whole briefing.
 */
#include "features/ai/model/briefing.h"

#include "exceptions/format_exception.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo {

namespace {

QString codeText(const std::optional<QString>& code)
{
    return code ? *code : QStringLiteral("null");
}

[[noreturn]] void wrongType(const QString& key)
{
    throw FormatException(QStringLiteral("The briefing's \"%1\" has the wrong type.").arg(key));
}

// QJsonObject::value gives Undefined for a missing key and Null for a JSON null, so both are
// tested.
bool absent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<QString> optionalText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        wrongType(key);
    return value.toString();
}

// Absent becomes an empty text, but a number or a list under the key still throws, through
// optionalText.
QString text(const QJsonObject& object, const QString& key)
{
    return optionalText(object, key).value_or(QString());
}

QJsonObject optionalObject(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return {};
    if (!value.isObject())
        wrongType(key);
    return value.toObject();
}

QJsonArray optionalList(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return {};
    if (!value.isArray())
        wrongType(key);
    return value.toArray();
}

FindingRef refFrom(const QJsonValue& value)
{
    if (!value.isObject())
        wrongType(QStringLiteral("refs"));
    const QJsonObject ref = value.toObject();
    return {text(ref, QStringLiteral("kind")), text(ref, QStringLiteral("id"))};
}

Finding findingFrom(const QJsonValue& value, const JsonKeyOrder& order, const QString& list)
{
    if (!value.isObject())
        wrongType(list);
    const QJsonObject json = value.toObject();
    Finding finding;
    finding.id = text(json, QStringLiteral("id"));
    finding.type = text(json, QStringLiteral("type"));
    // Read from the finding itself, not from the list it came in. Anything but the exact text
    // "ahead" counts as now, and nothing throws.
    finding.horizon = json.value(QStringLiteral("horizon")) == QJsonValue(QStringLiteral("ahead")) ? FindingHorizon::ahead
                                                                                                  : FindingHorizon::now;
    const QJsonValue severity = json.value(QStringLiteral("severity"));
    // Only the numbers 3 and 2 raise the severity; 1, 2.5, the text "3" and a missing key all give
    // low.
    finding.severity = severity.isDouble() && severity.toDouble() == 3   ? FindingSeverity::high
                       : severity.isDouble() && severity.toDouble() == 2 ? FindingSeverity::medium
                                                                         : FindingSeverity::low;
    const QJsonValue confidence = json.value(QStringLiteral("confidence"));
    if (!absent(confidence)) {
        if (!confidence.isDouble())
            wrongType(QStringLiteral("confidence"));
        finding.confidence = confidence.toDouble();
    }
    const QJsonObject values = optionalObject(json, QStringLiteral("values"));
    // The service's order comes first, then the keys it lacks in QJsonObject's sorted order: with
    // order "total", "items" and values "items", "total", "zeta", the result is "total", "items",
    // "zeta".
    QStringList keys = order.member(QStringLiteral("values")).keys;
    for (const QString& key : values.keys()) {
        if (!keys.contains(key))
            keys.push_back(key);
    }
    for (const QString& key : keys) {
        // A key known to the order but not to the object comes back Undefined, which isNull does
        // not match, so it is skipped below; a real null throws.
        const QJsonValue item = values.value(key);
        if (item.isNull())
            wrongType(QStringLiteral("values"));
        if (!item.isUndefined())
            finding.values.emplace_back(key, item);
    }
    for (const QJsonValue& ref : optionalList(json, QStringLiteral("refs")))
        finding.refs.push_back(refFrom(ref));
    finding.evidence = optionalObject(json, QStringLiteral("evidence"));
    const QJsonValue pinned = json.value(QStringLiteral("pinned"));
    if (!absent(pinned)) {
        if (!pinned.isBool())
            wrongType(QStringLiteral("pinned"));
        finding.pinned = pinned.toBool();
    }
    return finding;
}

// A JSON value as text: a text as it is, a whole number without ".0", anything else as JSON.
QString textForm(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(compactJson(value));
}

}  // namespace

// The code parameter has been moved from by the time m_text is built, so codeText reads m_code;
// this relies on the class declaring m_code, m_text and m_what in that order. m_what keeps the
// UTF-8 bytes as a member so that the pointer from what() lives as long as the exception. Without
// a code the text starts "AdvisorException(null): ".
AdvisorException::AdvisorException(QString error, std::optional<QString> code)
    : AppException(error), m_code(std::move(code)),
      m_text(QStringLiteral("AdvisorException(") + codeText(m_code) + QStringLiteral("): ") + error),
      m_what(m_text.toUtf8())
{
}

QString toString(FindingHorizon horizon)
{
    return horizon == FindingHorizon::ahead ? QStringLiteral("FindingHorizon.ahead") : QStringLiteral("FindingHorizon.now");
}

QString toString(FindingSeverity severity)
{
    switch (severity) {
    case FindingSeverity::high:
        return QStringLiteral("FindingSeverity.high");
    case FindingSeverity::medium:
        return QStringLiteral("FindingSeverity.medium");
    case FindingSeverity::low:
        // Low leaves the switch for the last return, which also gives a result for a value outside
        // the enumerators.
        break;
    }
    return QStringLiteral("FindingSeverity.low");
}

QStringList Finding::lines() const
{
    QStringList lines;
    for (const auto& [key, value] : values) {
        // An "items" that is not a list adds nothing here, and facts skips that key as well.
        if (key == QLatin1String("items") && value.isArray()) {
            for (const QJsonValue& item : value.toArray())
                lines.push_back(textForm(item));
        }
    }
    return lines;
}

std::vector<std::pair<QString, QString>> Finding::facts() const
{
    std::vector<std::pair<QString, QString>> facts;
    for (const auto& [key, value] : values) {
        // Numbers, flags and nested values are passed over, not turned into text.
        if (key != QLatin1String("items") && value.isString())
            facts.emplace_back(key, value.toString());
    }
    return facts;
}

Briefing briefingFromJson(const QJsonObject& json, const JsonKeyOrder& order, const QDateTime& decodedAt)
{
    Briefing briefing;
    briefing.siteId = optionalText(json, QStringLiteral("siteId"));
    briefing.siteName = optionalText(json, QStringLiteral("siteName"));
    briefing.date = optionalText(json, QStringLiteral("date"));
    briefing.covers = text(json, QStringLiteral("covers"));
    const QString stamp = text(json, QStringLiteral("generatedAt"));
    // Two date forms are tried in turn; decodedAt is used only when both fail, as they do for the
    // empty text of a missing key.
    QDateTime generated = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    if (!generated.isValid())
        generated = QDateTime::fromString(stamp, Qt::ISODate);
    briefing.generatedAt = generated.isValid() ? generated : decodedAt;
    // The list's name picks the array, its key orders and the target together. Element i of the
    // array is paired with element i of the orders, so skipping or reordering elements on one side
    // would mix up the findings' key orders.
    for (const QString& list : {QStringLiteral("now"), QStringLiteral("ahead")}) {
        const QJsonArray findings = optionalList(json, list);
        QList<Finding>& into = list == QLatin1String("now") ? briefing.now : briefing.ahead;
        for (qsizetype i = 0; i < findings.size(); ++i)
            into.push_back(findingFrom(findings[i], order.member(list).element(std::size_t(i)), list));
    }
    return briefing;
}

}  // namespace brelvo
