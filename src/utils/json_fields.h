#pragma once

// The one set of readers for the fields of a stored or received record, plain JSON or the
// table's attribute map alike. Every kind of value reads three ways:
//   required<T>(key)         missing, null or of another kind fails
//   optional<T>(key)         none when missing or null
//   valueOr(key, fallback)   the fallback when missing or null
// T is QString, bool, qint64, double, QJsonObject or QJsonArray; times have readers of their own.
// A failure goes to the caller's FieldFailure, which throws its own FormatException naming the key.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <concepts>
#include <optional>
#include <tuple>

namespace brelvo {

enum class FieldForm {
    json,         // {"name": "Harbour"}
    attributes,   // the table's typed values: {"name": {"S": "Harbour"}}, {"ver": {"N": "3"}}, {"x": {"NULL": true}}
};

// What an optional or defaulted field of another kind reads as; a required one always fails.
enum class Mistyped {
    fails,
    readsAsAbsent,   // tolerant records, whose fields take their defaults
};

// Throws for `key`; `wanted` says what the field must be ("a text", "a boolean when present").
using FieldFailure = void (*)(const QString& key, const QString& wanted);

enum class FieldKind { text, boolean, integer, number, object, array };
// The value types, in FieldKind's order.
using FieldTypes = std::tuple<QString, bool, qint64, double, QJsonObject, QJsonArray>;

template <typename T>
concept FieldValue = std::same_as<T, QString> || std::same_as<T, bool> || std::same_as<T, qint64>
                     || std::same_as<T, double> || std::same_as<T, QJsonObject> || std::same_as<T, QJsonArray>;

template <FieldValue T, std::size_t I = 0>
constexpr FieldKind fieldKindOf()
{
    if constexpr (std::same_as<T, std::tuple_element_t<I, FieldTypes>>)
        return FieldKind(I);
    else
        return fieldKindOf<T, I + 1>();
}

struct FieldRules {
    FieldFailure fail = nullptr;   // none: a FormatException "\"key\" must be …"
    FieldForm form = FieldForm::json;
    Mistyped mistyped = Mistyped::fails;
};

// Tolerant records in either form: a field of another kind reads as absent.
inline constexpr FieldRules kTolerantJson{.mistyped = Mistyped::readsAsAbsent};
inline constexpr FieldRules kTolerantAttributes{.form = FieldForm::attributes, .mistyped = Mistyped::readsAsAbsent};

// A field written as null when it is empty.
template <typename T>
QJsonValue jsonOrNull(const std::optional<T>& value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

// Writes the key only when the value is there.
template <typename T>
void insertSet(QJsonObject& map, const QString& key, const std::optional<T>& value)
{
    if (value)
        map.insert(key, *value);
}

class JsonFields {
public:
    explicit JsonFields(QJsonObject record, FieldRules rules = {});

    // An integer is, in JSON, a number without a fraction and, as an attribute, an N text of
    // digits only (3.0 is none). In the attribute form objects and arrays hold attribute values.
    template <FieldValue T>
    T required(const QString& key) const
    {
        return as<T>(*field(key, fieldKindOf<T>(), true));
    }
    template <FieldValue T>
    std::optional<T> optional(const QString& key) const
    {
        const std::optional<QJsonValue> value = field(key, fieldKindOf<T>(), false);
        return value ? std::optional<T>(as<T>(*value)) : std::nullopt;
    }
    template <FieldValue T>
    T valueOr(const QString& key, const T& fallback) const
    {
        return optional<T>(key).value_or(fallback);
    }

    // The texts of a list; empty when missing or null. An element of another kind fails ("\"key\"
    // must be a list of texts"), or, for tolerant records, is left out.
    QStringList texts(const QString& key) const;

    // The field whatever it holds, as text (`jsonTextForm`): a text as it is, a number with up
    // to 17 digits, a flag as "true" or "false", a list or map as compact JSON; none when missing
    // or null. For records that took any value where a text belongs.
    std::optional<QString> textForm(const QString& key) const;

    // An instant in ISO-8601 with milliseconds and an offset, read as UTC: the session's form.
    QDateTime requiredInstant(const QString& key) const;
    std::optional<QDateTime> optionalInstant(const QString& key) const;
    // A time as the change log writes it, the wall-clock time kept (DateTimeTz::parseToSame).
    QDateTime requiredLocalTime(const QString& key, const QTimeZone& zone) const;
    std::optional<QDateTime> optionalLocalTime(const QString& key, const QTimeZone& zone) const;

private:
    template <FieldValue T>
    static T as(const QJsonValue& value)
    {
        if constexpr (std::same_as<T, QString>)
            return value.toString();
        else if constexpr (std::same_as<T, bool>)
            return value.toBool();
        else if constexpr (std::same_as<T, qint64>)
            return value.toInteger();
        else if constexpr (std::same_as<T, double>)
            return value.toDouble();
        else if constexpr (std::same_as<T, QJsonObject>)
            return value.toObject();
        else
            return value.toArray();
    }

    // The field as a plain value of `kind`; none when missing or null (or mistyped and tolerated).
    std::optional<QJsonValue> field(const QString& key, FieldKind kind, bool needed) const;
    // `zone` none: an instant.
    std::optional<QDateTime> time(const QString& key, const QTimeZone* zone, bool needed) const;
    // A field that is there but cannot be read: none when tolerated, else the failure.
    std::nullopt_t mistyped(const QString& key, const QString& wanted, bool needed) const;
    [[noreturn]] void fail(const QString& key, const QString& wanted) const;

    QJsonObject m_record;
    FieldRules m_rules;
};

}  // namespace brelvo
