#pragma once

// A record's stored map as one table of fields: each row names its key and how its member is
// written and read, so the two directions of a stored form cannot drift apart and a new field is
// added once. Rows are read in their order (a field whose default comes from another reads after
// it) and name the keys in the order a form that keeps one writes them.

#include "utils/json_fields.h"

#include <QJsonObject>
#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace brelvo::fields {

template <typename Record>
struct Field {
    const char* key;
    void (*write)(const Record& record, QJsonObject& map, const QString& key);
    // `fields` reads `map` in the form's rules; a few rows read the raw value.
    void (*read)(Record& record, const JsonFields& fields, const QJsonObject& map, const QString& key);
};

template <typename Record, std::size_t N>
using Table = std::array<Field<Record>, N>;

template <typename Record, std::size_t N>
QJsonObject write(const Record& record, const Table<Record, N>& table)
{
    QJsonObject map;
    for (const Field<Record>& field : table)
        field.write(record, map, QLatin1String(field.key));
    return map;
}

// Reads into `record` (its other members as they are); a needed field that is missing or of
// another kind fails as `JsonFields` does in `rules`.
template <typename Record, std::size_t N>
Record read(const QJsonObject& map, const Table<Record, N>& table, FieldRules rules = {}, Record record = {})
{
    const JsonFields fields(map, rules);
    for (const Field<Record>& field : table)
        field.read(record, fields, map, QLatin1String(field.key));
    return record;
}

// The keys in the table's order.
template <typename Record, std::size_t N>
std::array<const char*, N> keysOf(const Table<Record, N>& table)
{
    std::array<const char*, N> keys{};
    for (std::size_t i = 0; i < N; ++i)
        keys[i] = table[i].key;
    return keys;
}

template <typename Member>
struct MemberOf;
template <typename R, typename V>
struct MemberOf<V R::*> {
    using Record = R;
    using Value = V;
};
template <auto member>
using RecordOf = typename MemberOf<decltype(member)>::Record;
template <auto member>
using ValueOf = typename MemberOf<decltype(member)>::Value;

// Always written; needed to read.
template <auto member>
constexpr Field<RecordOf<member>> needed(const char* key)
{
    using R = RecordOf<member>;
    return {key, [](const R& record, QJsonObject& map, const QString& name) { map.insert(name, record.*member); },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                record.*member = fields.required<ValueOf<member>>(name);
            }};
}

// Always written; a missing one reads as the value type's zero (0, false, "").
template <auto member>
constexpr Field<RecordOf<member>> plain(const char* key)
{
    using R = RecordOf<member>;
    return {key, [](const R& record, QJsonObject& map, const QString& name) { map.insert(name, record.*member); },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                record.*member = fields.valueOr<ValueOf<member>>(name, {});
            }};
}

// An optional member, written only when set.
template <auto member>
constexpr Field<RecordOf<member>> maybe(const char* key)
{
    using R = RecordOf<member>;
    return {key, [](const R& record, QJsonObject& map, const QString& name) { insertSet(map, name, record.*member); },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                record.*member = fields.optional<typename ValueOf<member>::value_type>(name);
            }};
}

// An optional text, written only when set and not empty.
template <auto member>
constexpr Field<RecordOf<member>> maybeText(const char* key)
{
    using R = RecordOf<member>;
    return {key,
            [](const R& record, QJsonObject& map, const QString& name) {
                if (const std::optional<QString>& text = record.*member; text && !text->isEmpty())
                    map.insert(name, *text);
            },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                record.*member = fields.optional<QString>(name);
            }};
}

// An enum kept by its stored name (`dbName`): needed; a name this build does not know reads as
// `fallback`.
template <auto member, auto fromName, auto fallback>
constexpr Field<RecordOf<member>> named(const char* key)
{
    using R = RecordOf<member>;
    return {key, [](const R& record, QJsonObject& map, const QString& name) { map.insert(name, dbName(record.*member)); },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                record.*member = fromName(fields.required<QString>(name)).value_or(fallback);
            }};
}

// Always written through `encode` (a stored form's own value maker); a missing one keeps the
// record's own default.
template <auto member, auto encode>
constexpr Field<RecordOf<member>> kept(const char* key)
{
    using R = RecordOf<member>;
    return {key, [](const R& record, QJsonObject& map, const QString& name) { map.insert(name, encode(record.*member)); },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                record.*member = fields.valueOr<ValueOf<member>>(name, record.*member);
            }};
}

// An optional member written through `encode` only when set.
template <auto member, auto encode>
constexpr Field<RecordOf<member>> maybeAs(const char* key)
{
    using R = RecordOf<member>;
    return {key,
            [](const R& record, QJsonObject& map, const QString& name) {
                if (const auto& value = record.*member)
                    map.insert(name, encode(*value));
            },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                record.*member = fields.optional<typename ValueOf<member>::value_type>(name);
            }};
}

// An optional member, always written: null when unset.
template <auto member>
constexpr Field<RecordOf<member>> orNull(const char* key)
{
    using R = RecordOf<member>;
    return {key,
            [](const R& record, QJsonObject& map, const QString& name) {
                map.insert(name, jsonOrNull(record.*member));
            },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                record.*member = fields.optional<typename ValueOf<member>::value_type>(name);
            }};
}

// An optional text, written only when it holds more than blanks.
template <auto member>
constexpr Field<RecordOf<member>> notBlank(const char* key)
{
    using R = RecordOf<member>;
    return {key,
            [](const R& record, QJsonObject& map, const QString& name) {
                if (const std::optional<QString>& text = record.*member; text && !text->trimmed().isEmpty())
                    map.insert(name, *text);
            },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                record.*member = fields.optional<QString>(name);
            }};
}

}  // namespace brelvo::fields
