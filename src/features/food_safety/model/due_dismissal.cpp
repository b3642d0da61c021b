/*
 * Reads, writes and merges the record of forms dismissed from a day's due list. fromJson() fills
 * defaults for missing keys, toOrderedJson() writes the keys in a fixed order, and mergedWith()
 * joins a stored record with a newer one. The ids and names are parallel lists, so a change to one
 * has to keep its place beside the other.
 */
#include "features/food_safety/model/due_dismissal.h"

#include "core/sync/sync_event.h"
#include "features/food_safety/model/answer_text.h"
#include "features/food_safety/model/fs_json.h"
#include "utils/date_extensions.h"

#include <QJsonArray>

#include <cmath>

namespace brelvo {

DueDismissal DueDismissal::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    DueDismissal dismissal;
    dismissal.siteId = fields.valueOr<QString>("siteId", QString());
    dismissal.date = fields.valueOr<QString>("date", QString());
    for (const QJsonValue& id : fields.valueOr<QJsonArray>("formIds", {})) {
        // Ids go through answerText(), so a number 12 and a text "12" count as the same id and the
        // second is dropped.
        const QString text = answerText(id);
        if (!dismissal.formIds.contains(text))
            dismissal.formIds.append(text);
    }
    dismissal.formNames = fields.texts("formNames");
    dismissal.dismissedBy = fields.valueOr<QString>("dismissedBy", QString());
    dismissal.dismissedByName = fields.valueOr<QString>("dismissedByName", QString());
    dismissal.dismissedAt = QDateTime(QDate(1970, 1, 1), QTime(0, 0), zone);
    if (const std::optional<QString> at = fields.optional<QString>("dismissedAt")) {
        try {
            dismissal.dismissedAt = DateTimeTz::parse(*at, zone);
        } catch (const FormatException&) {
            // keeps the start of 1970
        }
    }
    // Read as a double and cut towards zero, so 12.9 becomes 12. Without the key the field stays
    // empty and is not written back.
    if (const std::optional<double> ttl = fields.optional<double>("ttl"))
        dismissal.ttl = static_cast<qint64>(std::trunc(*ttl));
    return dismissal;
}

OrderedJsonObject DueDismissal::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("siteId", siteId)
        .insert("date", date)
        .insert("formIds", QJsonArray::fromStringList(formIds))
        .insert("formNames", QJsonArray::fromStringList(formNames))
        .insert("dismissedBy", dismissedBy)
        .insert("dismissedByName", dismissedByName)
        .insert("dismissedAt", syncTimeText(dismissedAt));
    if (ttl)
        json.insert("ttl", *ttl);
    return json;
}

// Starts from the newer record and puts the stored lists back before appending. Stored "a", "b"
// with newer "b", "c" gives "a", "b", "c".
DueDismissal DueDismissal::mergedWith(const DueDismissal& newer) const
{
    DueDismissal merged = newer;
    merged.formIds = formIds;
    merged.formNames = formNames;
    for (qsizetype i = 0; i < newer.formIds.size(); ++i) {
        if (merged.formIds.contains(newer.formIds[i]))
            continue;
        merged.formIds.append(newer.formIds[i]);
        // value() gives an empty name when the newer name list is shorter, so each appended id
        // still gets a partner.
        merged.formNames.append(newer.formNames.value(i));
    }
    merged.ttl = newer.ttl ? newer.ttl : ttl;
    return merged;
}

QString DueDismissal::toString() const
{
    return QStringLiteral("DueDismissal(%1, %2 forms, by %3)").arg(date).arg(formIds.size()).arg(dismissedByName);
}

}  // namespace brelvo
