/*
 * Reads, writes, copies and compares filled-in form records together with the history of their
 * amendments. FormEntry::fromJson passes each stored amendment to EntryAmendment::fromJson, and
 * the two toOrderedJson methods take the same path back. diffFieldValues builds the change list an
 * amendment carries, relying on sameAnswer to pass over differences in form that leave the answer
 * the same. Reading is strict about identity, times and statuses, but fills in defaults for
 * several other keys. Nothing here changes an existing record: edits come out as new values.
 */
#include "features/food_safety/model/form_entry.h"

#include "core/sync/sync_event.h"
#include "features/food_safety/model/answer_text.h"
#include "features/food_safety/model/fs_json.h"

#include <QJsonArray>

#include <array>

namespace brelvo {

namespace {

// Indexed by the numeric value of EntryCreatedVia, in both directions, so the order must match the
// enum. A name inserted in the wrong place would silently relabel stored records.
constexpr std::array<const char*, 7> kCreatedViaNames{"manual",    "voiceKeyword", "voiceAgent", "voiceAssisted",
                                                      "chatAgent", "aiAssisted",   "sensors"};

// QJsonObject::value gives undefined for a missing key, while a stored null comes back as null.
// Both count as no answer.
bool isNoAnswer(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

// Wider than isNoAnswer: text of only spaces and an empty list are blank too. The number 0, false
// and an empty map are real answers.
bool isBlankAnswer(const QJsonValue& value)
{
    return isNoAnswer(value) || (value.isString() && value.toString().trimmed().isEmpty())
           || (value.isArray() && value.toArray().isEmpty());
}

// Decides whether two answers mean the same, going from the loosest rule to the strictest kind of
// value and ending with text. Lists and maps recurse, so the blank rule also holds inside them:
// [null] equals [""], but [""] differs from [] because the sizes differ.
bool sameAnswer(const QJsonValue& a, const QJsonValue& b)
{
    if (isNoAnswer(a) && isNoAnswer(b))
        return true;
    if (isBlankAnswer(a) && isBlankAnswer(b))
        return true;
    // Items are compared by position, so the same choices in another order count as a change:
    // ["a","b"] differs from ["b","a"].
    if (a.isArray() && b.isArray()) {
        const QJsonArray left = a.toArray();
        const QJsonArray right = b.toArray();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i)
            if (!sameAnswer(left.at(i), right.at(i)))
                return false;
        return true;
    }
    if (a.isObject() && b.isObject()) {
        const QJsonObject left = a.toObject();
        const QJsonObject right = b.toObject();
        if (left.size() != right.size())
            return false;
        // The contains test matters when sizes agree but keys do not. For {"a": null} and {"b":
        // null}, looking up "a" on the right gives undefined, which would otherwise pass as equal
        // to null.
        for (auto it = left.begin(); it != left.end(); ++it)
            if (!right.contains(it.key()) || !sameAnswer(it.value(), right.value(it.key())))
                return false;
        return true;
    }
    // Returns either way, so two unequal numbers can never match later through their text form.
    if (a.isDouble() && b.isDouble())
        return a.toDouble() == b.toDouble();
    if (a == b)
        return true;
    // None stays none: it has no text form to match.
    if (isNoAnswer(a) || isNoAnswer(b))
        return false;
    // Mostly for answers of different kinds, such as a number against a text: they are the same
    // when answerText writes them alike.
    return answerText(a) == answerText(b);
}

// Drops the thumbnail from a map, or from each map in a list, so that the change history does not
// carry image previews. Lists recurse, but a map nested inside another map is kept as it is.
QJsonValue withoutPreviews(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject map = value.toObject();
        map.remove(mediaKeys::thumbnail);
        return map;
    }
    if (value.isArray()) {
        QJsonArray list;
        for (const QJsonValue& item : value.toArray())
            list.append(withoutPreviews(item));
        return list;
    }
    return value;
}

// Inserting an undefined value into a QJsonObject leaves the key out. Turning it into null keeps
// both "from" and "to" present in a written change.
QJsonValue noneAsNull(const QJsonValue& value)
{
    return value.isUndefined() ? QJsonValue() : value;
}

// A missing key gives no statuses, but one unreadable value fails the whole map: {"a": "pass"} is
// read, {"a": true} is refused. Skipping the bad value instead could hide a failed check.
ComputedStatuses readStatuses(const JsonFields& fields, const QString& key)
{
    ComputedStatuses statuses;
    const QJsonObject map = fields.valueOr<QJsonObject>(key, {});
    for (auto it = map.begin(); it != map.end(); ++it) {
        const std::optional<ComputedStatusValue> value =
            it.value().isString() ? computedStatusValueNamed(it.value().toString()) : std::nullopt;
        if (!value)
            fsjson::fail(key, QStringLiteral("a map of pass, fail or na"));
        statuses.insert(it.key(), *value);
    }
    return statuses;
}

OrderedJsonObject statusesJson(const ComputedStatuses& statuses)
{
    OrderedJsonObject json;
    for (auto it = statuses.begin(); it != statuses.end(); ++it)
        json.insert(it.key(), storedName(it.value()));
    return json;
}

}  // namespace

QString storedName(SyncStatus status)
{
    switch (status) {
    case SyncStatus::pending: return QStringLiteral("pending");
    case SyncStatus::synced: return QStringLiteral("synced");
    case SyncStatus::syncFailed: return QStringLiteral("syncFailed");
    }
    return {};
}

QString storedName(EntryCreatedVia via)
{
    return QString::fromLatin1(kCreatedViaNames[static_cast<std::size_t>(via)]);
}

// Any unknown name, and the empty text fromJson passes for a missing key, becomes manual instead
// of an error. Such a record is then written back as manual.
EntryCreatedVia entryCreatedViaNamed(const QString& name)
{
    for (std::size_t i = 0; i < kCreatedViaNames.size(); ++i)
        if (name == QLatin1String(kCreatedViaNames[i]))
            return EntryCreatedVia(i);
    return EntryCreatedVia::manual;
}

QString displayName(CorrectiveActionType action)
{
    switch (action) {
    case CorrectiveActionType::recheck: return QStringLiteral("Rechecked");
    case CorrectiveActionType::adjustUnit: return QStringLiteral("Adjusted Unit");
    case CorrectiveActionType::moveFood: return QStringLiteral("Moved Food");
    case CorrectiveActionType::callService: return QStringLiteral("Called Service");
    case CorrectiveActionType::discard: return QStringLiteral("Discarded");
    case CorrectiveActionType::other: return QStringLiteral("Other");
    }
    return {};
}

QJsonObject AmendedValue::toJson() const
{
    return {{"from", noneAsNull(from)}, {"to", noneAsNull(to)}};
}

// Tells a first answer from a correction. From null to 4 fills a blank, and so does null to false;
// 3 to 4 does not, nor does null to an empty list.
bool AmendedValue::fillsBlank() const
{
    return isBlankAnswer(from) && !isBlankAnswer(to);
}

// Only the time is required. Missing names, reason, changes or statuses are read as empty, but a
// value of the wrong shape under "changes" or "statusesBefore" still throws.
EntryAmendment EntryAmendment::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    EntryAmendment amendment;
    amendment.at = fsjson::requiredTime(fields, QStringLiteral("at"), zone);
    amendment.byUserId = fields.valueOr<QString>("byUserId", QString());
    amendment.byName = fields.valueOr<QString>("byName", QString());
    amendment.reason = fields.valueOr<QString>("reason", QString());
    const QJsonObject changes = fields.valueOr<QJsonObject>("changes", {});
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!it.value().isObject())
            fsjson::fail(QStringLiteral("changes"), QStringLiteral("a map of {from, to} maps"));
        const QJsonObject change = it.value().toObject();
        // A side missing from the stored map stays undefined in memory and becomes null when
        // written. The changes follow the key order of QJsonObject, which may differ from the
        // order diffFieldValues gave.
        amendment.changes.append({it.key(), AmendedValue{change.value("from"), change.value("to")}});
    }
    amendment.statusesBefore = readStatuses(fields, QStringLiteral("statusesBefore"));
    return amendment;
}

OrderedJsonObject EntryAmendment::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("at", syncTimeText(at)).insert("byUserId", byUserId).insert("byName", byName).insert("reason", reason);
    OrderedJsonObject written;
    for (const auto& [element, change] : changes) {
        OrderedJsonObject pair;
        pair.insert("from", noneAsNull(change.from)).insert("to", noneAsNull(change.to));
        written.insert(element, pair);
    }
    json.insert("changes", written);
    // Left out when empty, which readStatuses reads back as an empty map.
    if (!statusesBefore.isEmpty())
        json.insert("statusesBefore", statusesJson(statusesBefore));
    return json;
}

bool EntryAmendment::hadFailure() const
{
    for (const ComputedStatusValue value : statusesBefore)
        if (value == ComputedStatusValue::fail)
            return true;
    return false;
}

// Lists the answers that differ between two versions of a record's values. A key found on one side
// only is compared with undefined, so removing an answer is a change, while removing a blank one
// is not.
AmendedChanges diffFieldValues(const QJsonObject& before, const QJsonObject& after)
{
    // Starts with the old keys and adds only those new to the later version, so a key on both
    // sides is compared once. Keys a, b before and b, c after give a, b, c.
    QStringList keys = before.keys();
    for (const QString& key : after.keys())
        if (!before.contains(key))
            keys.append(key);
    AmendedChanges changes;
    for (const QString& key : keys) {
        const QJsonValue from = before.value(key);
        const QJsonValue to = after.value(key);
        // The full values are compared; previews are removed only from what is kept.
        if (!sameAnswer(from, to))
            changes.append({key, AmendedValue{withoutPreviews(from), withoutPreviews(to)}});
    }
    return changes;
}

// Throws when an identifying key or the submission time is missing, since the record could not be
// placed without them. The remaining keys may be absent and then take a default or stay empty.
FormEntry FormEntry::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    FormEntry entry;
    entry.id = fields.required<QString>("id");
    entry.siteId = fields.required<QString>("siteId");
    entry.formId = fields.required<QString>("formId");
    entry.formName = fields.required<QString>("formName");
    entry.submittedByUserId = fields.required<QString>("submittedByUserId");
    entry.submittedByName = fields.required<QString>("submittedByName");
    entry.submittedAt = fsjson::requiredTime(fields, QStringLiteral("submittedAt"), zone);
    entry.verifiedBy = fields.valueOr<QString>("verifiedBy", QString());
    // Stays empty when absent, yet toOrderedJson writes coveredAt() under this key. A record read
    // without it therefore has the key once written again.
    entry.recordedFor = fsjson::optionalTime(fields, QStringLiteral("recordedFor"), zone);
    entry.syncedAt = fsjson::optionalTime(fields, QStringLiteral("syncedAt"), zone);
    entry.editedAt = fsjson::optionalTime(fields, QStringLiteral("editedAt"), zone);
    entry.draftUpdatedAt = fsjson::optionalTime(fields, QStringLiteral("draftUpdatedAt"), zone);
    entry.fieldValues = fields.valueOr<QJsonObject>("fieldValues", {});
    entry.formSnapshot = fields.optional<QJsonObject>("formSnapshot");
    // A record that does not say it is complete is taken as unfinished.
    entry.isComplete = fields.valueOr("isComplete", false);
    // A missing status means pending, but an unknown one throws, unlike createdVia below, which
    // falls back to manual.
    const QString sync = fields.valueOr<QString>("syncStatus", QStringLiteral("pending"));
    bool known = false;
    for (const SyncStatus status : {SyncStatus::pending, SyncStatus::synced, SyncStatus::syncFailed}) {
        if (storedName(status) == sync) {
            entry.syncStatus = status;
            known = true;
        }
    }
    if (!known)
        fsjson::fail(QStringLiteral("syncStatus"), QStringLiteral("pending, synced or syncFailed, not ") + sync);
    entry.createdVia = entryCreatedViaNamed(fields.valueOr<QString>("createdVia", QString()));
    entry.computedStatuses = readStatuses(fields, QStringLiteral("computedStatuses"));
    entry.notes = fields.optional<QString>("notes");
    // One amendment that cannot be read fails the whole record, so history is never dropped
    // quietly.
    for (const QJsonObject& amendment : fsjson::maps(fields, QStringLiteral("amendments")))
        entry.amendments.append(EntryAmendment::fromJson(amendment, zone));
    return entry;
}

OrderedJsonObject FormEntry::toOrderedJson() const
{
    OrderedJsonObject json;
    // The keys in this chain are written for every record, even when their text is empty; the
    // computed statuses, snapshot and amendments further down appear only when there is something
    // to store.
    json.insert("id", id)
        .insert("siteId", siteId)
        .insert("formId", formId)
        .insert("formName", formName)
        .insert("submittedByUserId", submittedByUserId)
        .insert("submittedByName", submittedByName)
        .insert("verifiedBy", verifiedBy)
        .insert("submittedAt", syncTimeText(submittedAt))
        .insert("recordedFor", syncTimeText(coveredAt()))
        .insert("fieldValues", fieldValues)
        .insert("isComplete", isComplete)
        .insert("syncStatus", storedName(syncStatus))
        .insert("createdVia", storedName(createdVia));
    if (!computedStatuses.isEmpty())
        json.insert("computedStatuses", statusesJson(computedStatuses));
    if (formSnapshot)
        json.insert("formSnapshot", *formSnapshot);
    fsjson::insertText(json, "notes", notes);
    fsjson::insertTime(json, "syncedAt", syncedAt);
    fsjson::insertTime(json, "editedAt", editedAt);
    fsjson::insertTime(json, "draftUpdatedAt", draftUpdatedAt);
    if (!amendments.isEmpty()) {
        QList<OrderedJsonObject> written;
        for (const EntryAmendment& amendment : amendments)
            written.append(amendment.toOrderedJson());
        json.insert("amendments", written);
    }
    return json;
}

// Given lists and maps replace the old ones and are not merged. To add an amendment, the caller
// must pass the existing ones with the new one at the end, or the history is lost. Identity,
// submitter and submission time carry over unchanged, and a time left out of the changes keeps its
// old value.
FormEntry FormEntry::copyWith(const FormEntryChanges& changes) const
{
    FormEntry copy = *this;
    if (changes.amendments)
        copy.amendments = *changes.amendments;
    if (changes.computedStatuses)
        copy.computedStatuses = *changes.computedStatuses;
    if (changes.draftUpdatedAt)
        copy.draftUpdatedAt = changes.draftUpdatedAt;
    if (changes.editedAt)
        copy.editedAt = changes.editedAt;
    if (changes.fieldValues)
        copy.fieldValues = *changes.fieldValues;
    if (changes.isComplete)
        copy.isComplete = *changes.isComplete;
    if (changes.syncStatus)
        copy.syncStatus = *changes.syncStatus;
    if (changes.syncedAt)
        copy.syncedAt = changes.syncedAt;
    if (changes.verifiedBy)
        copy.verifiedBy = *changes.verifiedBy;
    return copy;
}

// Late means submitted on another local day than the one covered, however few hours lie between.
// In a zone one hour ahead of UTC, a record covering 22:00 UTC and submitted at 23:30 UTC falls on
// two days, 23:00 and 00:30, and is late. Comparing UTC dates would miss it. Sensor records are
// never late.
bool FormEntry::isLate(const QTimeZone& zone) const
{
    if (createdVia == EntryCreatedVia::sensors)
        return false;
    return submittedAt.toTimeZone(zone).date() != coveredAt().toTimeZone(zone).date();
}

QString FormEntry::toString() const
{
    // One arg call with all four texts fills the places in a single pass, so a "%2" inside an id
    // is not replaced.
    return QStringLiteral("FormEntry(%1, form=%2, complete=%3, via=%4)")
        .arg(id, formId, isComplete ? QStringLiteral("true") : QStringLiteral("false"), storedName(createdVia));
}

}  // namespace brelvo
