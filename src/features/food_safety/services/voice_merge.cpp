/*
 * Compares spoken answers with the form's current ones and sorts them into values to set now and
 * values that clash. mergeVoiceAnswers walks the spoken ids, asks isEmptyAnswer whether a field
 * may be filled and uses same to drop repeats. Tables go through addRows, which yields a whole new
 * row list or nothing. No state is kept between calls.
 */
#include "features/food_safety/services/voice_merge.h"

#include "features/food_safety/model/answer_text.h"

#include <QJsonArray>

#include <algorithm>

namespace brelvo {

namespace {

bool blankText(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull() || (value.isString() && value.toString().trimmed().isEmpty());
}

bool same(const QJsonValue& a, const QJsonValue& b)
{
    if (a.isObject() && b.isObject()) {
        const QJsonObject left = a.toObject();
        const QJsonObject right = b.toObject();
        // Walking the keys of both sides catches a key found on one alone. It reads as undefined
        // on the other, so {"a": ""} and {} count as the same.
        for (const QString& key : left.keys() + right.keys())
            if (!same(left.value(key), right.value(key)))
                return false;
        return true;
    }
    if (a.isArray() && b.isArray()) {
        const QJsonArray left = a.toArray();
        const QJsonArray right = b.toArray();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i)
            if (!same(left[i], right[i]))
                return false;
        return true;
    }
    if (a.isDouble() && b.isDouble())
        return a.toDouble() == b.toDouble();
    if (a.isString() && b.isString())
        return a.toString().trimmed() == b.toString().trimmed();
    if (blankText(a) && blankText(b))
        return true;
    // What is left, such as a number against a string, is compared as text.
    return answerText(a) == answerText(b);
}

// Also true for a wholly empty row, and for any row when the table has no columns.
bool onlyTime(const QList<FormElement>& rowElements, const QJsonObject& row)
{
    for (const FormElement& column : rowElements)
        if (column.type != FieldType::datetime && column.type != FieldType::date
            && !isEmptyAnswer(column, row.value(column.id)))
            return false;
    return true;
}

std::optional<QJsonArray> addRows(const FormElement& table, const QJsonValue& currentRows, const QJsonValue& spokenRows,
                                  const QDateTime& now)
{
    if (!spokenRows.isArray())
        return std::nullopt;
    const QList<FormElement> columns = table.rowElements.value_or(QList<FormElement>{});
    QJsonArray rows;
    for (const QJsonValue& row : currentRows.toArray())
        if (row.isObject())
            rows.append(row);
    // Rows without real content are cut from the end, so a blank row between filled ones stays.
    while (!rows.isEmpty() && onlyTime(columns, rows.last().toObject()))
        rows.removeLast();
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()), now.timeZone());
    const QString stamp = minute.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    bool added = false;
    for (const QJsonValue& spoken : spokenRows.toArray()) {
        if (!spoken.isObject())
            continue;
        QJsonObject row = spoken.toObject();
        if (onlyTime(columns, row))
            continue;
        // Stamping comes before the comparison, so a row repeated within the minute is found
        // present: 09:07:12 and 09:07:48 both give 09:07:00.000.
        for (const FormElement& column : columns)
            if (column.type == FieldType::datetime && isEmptyAnswer(column, row.value(column.id)))
                row.insert(column.id, stamp);
        const bool present = std::any_of(rows.begin(), rows.end(), [&row](const QJsonValue& kept) { return same(kept, row); });
        if (!present) {
            rows.append(row);
            added = true;
        }
    }
    // With nothing added the trimmed list is dropped too, and the form keeps its rows.
    return added ? std::optional(rows) : std::nullopt;
}

}  // namespace

bool isEmptyAnswer(const FormElement& element, const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return true;
    if (value.isString())
        return value.toString().trimmed().isEmpty();
    if (value.isArray())
        return value.toArray().isEmpty();
    if (value.isObject())
        return value.toObject().isEmpty();
    // An unticked checkbox may be filled by voice. A number 0 falls through and counts as an
    // answer.
    if (value.isBool() && !value.toBool())
        return element.type == FieldType::checkbox;
    return false;
}

VoiceMerge mergeVoiceAnswers(const QJsonObject& current, const FoodSafetyForm& form, const QDateTime& now,
                             const QJsonObject& spoken)
{
    QHash<QString, FormElement> elements;
    for (const FormElement& element : form.allElements())
        elements.insert(element.id, element);
    VoiceMerge merge;
    for (auto it = spoken.begin(); it != spoken.end(); ++it) {
        const auto element = elements.constFind(it.key());
        if (element == elements.constEnd() || isEmptyAnswer(*element, it.value()))
            continue;
        const QJsonValue held = current.value(it.key());
        // Tables go no further than this branch, so they are not reported as conflicts.
        if (element->type == FieldType::repeatableRow) {
            if (const std::optional<QJsonArray> rows = addRows(*element, held, it.value(), now))
                merge.applied.insert(it.key(), *rows);
        } else if (isEmptyAnswer(*element, held)) {
            merge.applied.insert(it.key(), it.value());
        } else if (!same(held, it.value())) {
            merge.conflicts.insert(it.key(), it.value());
        }
    }
    return merge;
}

}  // namespace brelvo
