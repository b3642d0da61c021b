/*
 * Reads typed values from a JSON object in either of two encodings by first reducing a field to a
 * plain QJsonValue, which the header's templates then convert. field() does that reduction, and
 * texts() and time() build on it, while textForm() reads the record directly. A field of the wrong
 * kind goes through mistyped(), which chooses between an empty result and fail(). Since fail()
 * does not return, code after a needed read can rely on having a value.
 */
#include "utils/json_fields.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/json_text.h"

#include <QRegularExpression>

#include <cmath>

namespace brelvo {

namespace {

QString wantedField(FieldKind kind)
{
    switch (kind) {
    case FieldKind::text: return QStringLiteral("a text");
    case FieldKind::boolean: return QStringLiteral("a boolean");
    case FieldKind::integer: return QStringLiteral("a whole number");
    case FieldKind::number: return QStringLiteral("a number");
    case FieldKind::object: return QStringLiteral("an object");
    case FieldKind::array: return QStringLiteral("an array");
    }
    return {};
}

QLatin1String attributeTag(FieldKind kind)
{
    switch (kind) {
    case FieldKind::text: return QLatin1String("S");
    case FieldKind::boolean: return QLatin1String("BOOL");
    case FieldKind::integer:
    case FieldKind::number: return QLatin1String("N");
    case FieldKind::object: return QLatin1String("M");
    case FieldKind::array: return QLatin1String("L");
    }
    return {};
}

bool plainKindMatches(const QJsonValue& value, FieldKind kind)
{
    switch (kind) {
    case FieldKind::text: return value.isString();
    case FieldKind::boolean: return value.isBool();
    // 3.0 counts as whole because it equals its own floor; 3.5 does not, as its floor is 3.
    case FieldKind::integer: return value.isDouble() && std::floor(value.toDouble()) == value.toDouble();
    case FieldKind::number: return value.isDouble();
    case FieldKind::object: return value.isObject();
    case FieldKind::array: return value.isArray();
    }
    return false;
}

std::optional<QJsonValue> plainField(const QJsonValue& value, FieldKind kind)
{
    if (!plainKindMatches(value, kind))
        return std::nullopt;
    // A whole number may be held as a double, so it is rewritten as a 64-bit integer value.
    return kind == FieldKind::integer ? QJsonValue(value.toInteger()) : value;
}

// The inner value of a tagged attribute; numbers travel as text.
std::optional<QJsonValue> attributeField(const QJsonValue& inner, FieldKind kind)
{
    // The tag has already been looked up, so these kinds need just the plain check. A number's
    // inner value is a string, which that check would turn down.
    if (kind != FieldKind::integer && kind != FieldKind::number)
        return plainKindMatches(inner, kind) ? std::optional(inner) : std::nullopt;
    if (!inner.isString())
        return std::nullopt;
    // Without this pattern toLongLong would also take "+3". It does not limit the length, so a
    // text of thirty nines matches and is then turned away by the range check of the conversion.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    bool ok = false;
    if (kind == FieldKind::number) {
        const double number = inner.toString().toDouble(&ok);
        return ok ? std::optional(QJsonValue(number)) : std::nullopt;
    }
    if (!whole.match(inner.toString()).hasMatch())
        return std::nullopt;
    const qint64 number = inner.toString().toLongLong(&ok);
    return ok ? std::optional(QJsonValue(number)) : std::nullopt;
}

}  // namespace

JsonFields::JsonFields(QJsonObject record, FieldRules rules) : m_record(std::move(record)), m_rules(rules) {}

std::optional<QJsonValue> JsonFields::field(const QString& key, FieldKind kind, bool needed) const
{
    const QJsonValue raw = m_record.value(key);
    const bool attributes = m_rules.form == FieldForm::attributes;
    // An absent key gives an undefined value. toObject() on anything but an object gives an empty
    // one, so the NULL test is simply false for a value without a tag.
    if (raw.isUndefined() || raw.isNull() || (attributes && raw.toObject().contains(QLatin1String("NULL")))) {
        if (needed)
            fail(key, wantedField(kind));
        return std::nullopt;
    }
    // In the attribute form the wanted kind picks the tag: {"N": "3"} read as a text looks up "S",
    // finds nothing and counts as mistyped, not as absent.
    const std::optional<QJsonValue> value =
        attributes ? attributeField(raw.toObject().value(attributeTag(kind)), kind) : plainField(raw, kind);
    if (value)
        return value;
    return mistyped(key, wantedField(kind), needed);
}

QStringList JsonFields::texts(const QString& key) const
{
    const bool attributes = m_rules.form == FieldForm::attributes;
    QStringList texts;
    // Under strict rules a value that is no list has already failed inside valueOr(); under
    // tolerant ones it gives an empty loop.
    for (const QJsonValue& element : valueOr<QJsonArray>(key, {})) {
        const QJsonValue text = attributes ? element.toObject().value(QLatin1String("S")) : element;
        if (text.isString())
            texts.append(text.toString());
        else if (m_rules.mistyped == Mistyped::fails)
            fail(key, QStringLiteral("a list of texts"));
    }
    return texts;
}

std::optional<QString> JsonFields::textForm(const QString& key) const
{
    const QJsonValue raw = m_record.value(key);
    if (m_rules.form == FieldForm::json)
        return jsonTextForm(raw);
    // This also covers a missing or null field, as neither is an object.
    if (!raw.isObject())
        return std::nullopt;
    return jsonTextForm(ddbValueToJson(raw));
}

std::optional<QDateTime> JsonFields::time(const QString& key, const QTimeZone* zone, bool needed) const
{
    // The choice of reader settles absence: required() throws, so an empty text is left just for
    // the optional case.
    const std::optional<QString> text = needed ? required<QString>(key) : optional<QString>(key);
    if (!text)
        return std::nullopt;
    if (zone) {
        try {
            return DateTimeTz::parseToSame(*text, *zone);
        } catch (const FormatException&) {
            // The parser's own exception is replaced, so that the caller's rules decide and the
            // message names the key.
            return mistyped(key, QStringLiteral("a date-time"), needed);
        }
    }
    const QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!at.isValid())
        return mistyped(key, QStringLiteral("an ISO-8601 date-time"), needed);
    return at.toUTC();
}

// Returning nullopt_t lets callers with different optional types pass the result straight on.
std::nullopt_t JsonFields::mistyped(const QString& key, const QString& wanted, bool needed) const
{
    if (needed)
        fail(key, wanted);
    if (m_rules.mistyped == Mistyped::fails)
        fail(key, wanted + QStringLiteral(" when present"));
    return std::nullopt;
}

void JsonFields::fail(const QString& key, const QString& wanted) const
{
    // A handler that returned would still reach the throw below, which keeps the promise of
    // [[noreturn]].
    if (m_rules.fail)
        m_rules.fail(key, wanted);
    throw FormatException(QStringLiteral("\"%1\" must be %2").arg(key, wanted));
}

// The dereference needs no check: with `needed` true, time() gives a value or throws.
QDateTime JsonFields::requiredInstant(const QString& key) const { return *time(key, nullptr, true); }

std::optional<QDateTime> JsonFields::optionalInstant(const QString& key) const { return time(key, nullptr, false); }

QDateTime JsonFields::requiredLocalTime(const QString& key, const QTimeZone& zone) const
{
    return *time(key, &zone, true);
}

std::optional<QDateTime> JsonFields::optionalLocalTime(const QString& key, const QTimeZone& zone) const
{
    return time(key, &zone, false);
}

}  // namespace brelvo
