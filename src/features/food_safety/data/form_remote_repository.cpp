/*
 * Stores a site's forms, categories, rules, seed marker, filed entries and drafts in a DynamoDB
 * table, in the site's partition, with sort keys that tell the kinds apart. Records are turned
 * into typed attributes on the way out and parsed in the clock's time zone on the way back. Forms,
 * rules and entries can be written under a condition, so that a change made by another device is
 * noticed. For an entry, pushEntry reads the stored copy, combines it with ours and writes the
 * result only if the stored copy still has the amendments it was read with, starting again when it
 * has not.
 */
#include "features/food_safety/data/form_remote_repository.h"

#include "base/clock_provider.h"
#include "core/sync/sync_event.h"
#include "exceptions/app_exception.h"
#include "exceptions/format_exception.h"
#include "features/food_safety/data/fs_attributes.h"
#include "features/food_safety/data/put_over_read.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"
#include "utils/http_client.h"

#include <algorithm>

namespace brelvo {

namespace {

// The closing '#' keeps the kinds apart in prefix queries: "FORM#" does not match "FORM_ENTRY#" or
// "FORM_CATEGORY#", although all of them start with "FORM".
const QString kFormPrefix = QStringLiteral("FORM#");
const QString kCategoryPrefix = QStringLiteral("FORM_CATEGORY#");
const QString kEntryPrefix = QStringLiteral("FORM_ENTRY#");
const QString kDraftPrefix = QStringLiteral("FORM_DRAFT#");
const QString kSiteRulesKey = QStringLiteral("SITE_RULES");
const QString kSeedKey = QStringLiteral("FS_SEED");

// The keys go in after the record's own attributes, so a record field called "pk", "sk" or
// "EntityType" is replaced and cannot move the item.
QJsonObject withKeys(QJsonObject attributes, const QString& pk, const QString& sk, const QString& entityType)
{
    attributes.insert("pk", QJsonObject{{"S", pk}});
    attributes.insert("sk", QJsonObject{{"S", sk}});
    attributes.insert("EntityType", QJsonObject{{"S", entityType}});
    return attributes;
}

QJsonObject withTtl(QJsonObject attributes, qint64 epochSeconds)
{
    attributes.insert("ttl", QJsonObject{{"N", QString::number(epochSeconds)}});
    return attributes;
}

// Both the draft's expiry and the order of the draft list rest on this time, so they agree on
// drafts that have no draftUpdatedAt.
QDateTime draftSavedAt(const FormEntry& draft)
{
    return draft.draftUpdatedAt.value_or(draft.submittedAt);
}

// The stored record's amendments are exactly `count`: a write on this holds only over the copy
// it was merged with.
ItemCondition amendmentsStillNumber(qsizetype count)
{
    // With a count of 0 the attribute must be absent, since size() has nothing to measure then.
    // The test on pk makes the write fail when the item has been deleted meanwhile, instead of
    // creating it anew. With a count of 2, a deleted item fails too, because it has no list of
    // size 2.
    if (count == 0)
        return {QStringLiteral("attribute_exists(pk) AND attribute_not_exists(#amendments)"),
                QJsonObject{{"#amendments", "amendments"}}, {}};
    return {QStringLiteral("size(#amendments) = :count"), QJsonObject{{"#amendments", "amendments"}},
            QJsonObject{{":count", QJsonObject{{"N", QString::number(count)}}}}};
}

}  // namespace

// The covered time is part of the key, so pushing and deleting reach the same item only while
// coveredAt and the id stay the same.
QString FormRemoteRepository::entrySortKey(const FormEntry& entry)
{
    return kEntryPrefix + DynamoService::getDateAsIdString(entry.coveredAt()) + QLatin1Char('#') + entry.id;
}

QString FormRemoteRepository::draftSortKey(const FormEntry& entry)
{
    // No time goes into this key, so a later save of the same draft lands on the same item.
    return kDraftPrefix + entry.formId + QLatin1Char('#') + entry.id;
}

QPair<QString, QString> FormRemoteRepository::entryKeyRange(const QDateTime& from, const std::optional<QDateTime>& to)
{
    // The low bound is a bare prefix of the keys at that time and therefore sorts before them. The
    // high bound ends in '~', which sorts after the '#' that follows the time in an entry key, so
    // entries at exactly `to` are included. Without `to`, the '~' stands right after the prefix
    // and leaves the range open towards later times.
    const QString low = kEntryPrefix + DynamoService::getDateAsIdString(from);
    const QString high = to ? kEntryPrefix + DynamoService::getDateAsIdString(*to) + QLatin1Char('~')
                            : kEntryPrefix + QLatin1Char('~');
    return {low, high};
}

qint64 FormRemoteRepository::entryTtlEpochSeconds(const FormEntry& entry)
{
    // The lifetime counts from the filing, not from the push, so sending an entry again does not
    // extend it.
    return entry.submittedAt.toSecsSinceEpoch() + entryTtlSeconds;
}

qint64 FormRemoteRepository::draftTtlEpochSeconds(const FormEntry& entry)
{
    // A newer draftUpdatedAt moves the expiry forward, so a draft still being worked on keeps its
    // full lifetime.
    return draftSavedAt(entry).toSecsSinceEpoch() + draftTtlSeconds;
}

QCoro::Task<std::optional<QJsonObject>> FormRemoteRepository::readOnce(const QString& pk, const QString& sk,
                                                                        CancellationToken cancel)
{
    const QJsonObject reply = co_await m_table.cancellable(std::move(cancel)).sendOnce(
        QStringLiteral("GetItem"),
        QJsonObject{{"TableName", m_table.tableName()},
                    {"Key", QJsonObject{{"pk", QJsonObject{{"S", pk}}}, {"sk", QJsonObject{{"S", sk}}}}}});
    // GetItem answers without "Item" when the key does not exist. That reads as an empty object
    // here and is returned as none.
    const QJsonObject item = reply.value("Item").toObject();
    if (item.isEmpty())
        co_return std::nullopt;
    co_return ddbToJson(item);
}

QCoro::Task<void> FormRemoteRepository::saveForm(FoodSafetyForm form)
{
    // Without a site there is no partition to write to, so the form is skipped without an error.
    if (!form.siteId)
        co_return;
    co_await m_table.upsertItem(
        withKeys(fsRecordToDdb(form.toJson()), partitionKey(*form.siteId), kFormPrefix + form.id, QStringLiteral("FORM")));
}

FormChangedElsewhereException::FormChangedElsewhereException(FoodSafetyForm stored)
    : AppException(QStringLiteral("\"") + stored.name
                   + QStringLiteral("\" was changed on another device since it was opened, so nothing was saved.")),
      stored(std::move(stored))
{
}

namespace {

// What a save writes, its times aside.
bool sameContent(FoodSafetyForm stored, const FoodSafetyForm& form)
{
    // The stored form is a copy, so its times can be overwritten with ours and the plain equality
    // then compares everything else.
    stored.createdAt = form.createdAt;
    stored.updatedAt = form.updatedAt;
    return stored == form;
}

}  // namespace

QCoro::Task<void> FormRemoteRepository::saveFormOver(FoodSafetyForm form, QDateTime read)
{
    if (!form.siteId)
        co_return;
    // Read before the wait: the repository may be gone when the answer comes.
    const QTimeZone zone = m_clock.timeZone();
    const QString pk = partitionKey(*form.siteId);
    const QString sk = kFormPrefix + form.id;
    QJsonObject item = withKeys(fsRecordToDdb(form.toJson()), pk, sk, QStringLiteral("FORM"));
    // The judgement compares the standing form with the one the user opened. The same updatedAt
    // means nobody has saved since, so it may be written over. A different time with equal content
    // counts as already written, as when an earlier try of this save got through. Anything else is
    // refused, and the standing form travels in the exception so the caller can show it.
    const std::optional<QJsonObject> refused =
        co_await putOverJudged(m_table, pk, sk, std::move(item), QStringLiteral("updatedAt"),
                               [form, read, zone](const QJsonObject& stored) {
                                   const FoodSafetyForm standing = FoodSafetyForm::fromJson(ddbToJson(stored), zone);
                                   if (standing.updatedAt == read)
                                       return StoredJudgement::writeOver;
                                   return sameContent(standing, form) ? StoredJudgement::alreadyWritten
                                                                      : StoredJudgement::refused;
                               });
    if (refused)
        throw FormChangedElsewhereException(FoodSafetyForm::fromJson(ddbToJson(*refused), zone));
}

QCoro::Task<void> FormRemoteRepository::setFormActive(QString siteId, QString formId, bool active, QDateTime updatedAt)
{
    // The call runs on a copy held by this coroutine, so it does not depend on the repository's
    // own member during the wait.
    DynamoService table = m_table;
    try {
        // Only the two named attributes change; the rest of the form stays as stored. An
        // UpdateItem on an absent key would create an item with just these fields, which the
        // condition on pk prevents.
        co_await table.updateItem(
            partitionKey(siteId), kFormPrefix + formId, QJsonObject{{"#active", "isActive"}, {"#updated", "updatedAt"}},
            UpdateItemOptions{.setExpressions = {{QStringLiteral("#active"), QStringLiteral(":active")},
                                                 {QStringLiteral("#updated"), QStringLiteral(":updated")}},
                              .values = QJsonObject{{":active", QJsonObject{{"BOOL", active}}},
                                                    {":updated", QJsonObject{{"S", syncTimeText(updatedAt)}}}},
                              .condition = QStringLiteral("attribute_exists(pk)")});
    } catch (const DynamoException& refused) {
        // A failed condition means the form does not exist, and there is nothing to switch on or
        // off. Other errors go on to the caller.
        if (!refused.isConditionalCheckFailed())
            throw;
    }
}

QCoro::Task<QList<FoodSafetyForm>> FormRemoteRepository::getFormsForSite(QString siteId,
                                                                         UnreadableFormCallback onUnreadable)
{
    co_return co_await readForms(std::move(siteId), std::move(onUnreadable), true);
}

QCoro::Task<QList<FoodSafetyForm>> FormRemoteRepository::getEveryFormForSite(QString siteId)
{
    co_return co_await readForms(std::move(siteId), {}, false);
}

QCoro::Task<QList<FoodSafetyForm>> FormRemoteRepository::readForms(QString siteId, UnreadableFormCallback onUnreadable,
                                                                   bool activeOnly)
{
    // Read before the wait: the repository may be gone when the answer comes.
    const QTimeZone zone = m_clock.timeZone();
    const QList<QJsonObject> items = co_await m_table.fetchList(partitionKey(siteId), kFormPrefix);
    QList<FoodSafetyForm> forms;
    for (const QJsonObject& item : items) {
        const QJsonObject record = ddbToJson(item);
        // The try stands inside the loop so that one unreadable form costs only itself. The
        // callback, when given, gets its sort key, or "?" if the record has none.
        try {
            FoodSafetyForm form = FoodSafetyForm::fromJson(record, zone);
            if (form.isActive || !activeOnly)
                forms.append(std::move(form));
        } catch (const FormatException& error) {
            if (onUnreadable)
                onUnreadable(record.value("sk").toString(QStringLiteral("?")), error);
        }
    }
    co_return forms;
}

QCoro::Task<std::optional<FoodSafetyForm>> FormRemoteRepository::getFormForSite(QString siteId, QString formId,
                                                                                CancellationToken cancel)
{
    // Read before the wait: the repository may be gone when the answer comes.
    const QTimeZone zone = m_clock.timeZone();
    const std::optional<QJsonObject> record =
        co_await readOnce(partitionKey(siteId), kFormPrefix + formId, std::move(cancel));
    if (!record)
        co_return std::nullopt;
    co_return FoodSafetyForm::fromJson(*record, zone);
}

QCoro::Task<void> FormRemoteRepository::pushCategory(QString siteId, FormCategory category)
{
    co_await m_table.upsertItem(withKeys(fsRecordToDdb(category.toJson()), partitionKey(siteId),
                                         kCategoryPrefix + category.id, QStringLiteral("FORM_CATEGORY")));
}

QCoro::Task<QList<FormCategory>> FormRemoteRepository::fetchCategories(QString siteId)
{
    // Read before the wait: the repository may be gone when the answer comes.
    const QTimeZone zone = m_clock.timeZone();
    const QList<QJsonObject> items = co_await m_table.fetchList(partitionKey(siteId), kCategoryPrefix);
    QList<FormCategory> categories;
    // Nothing is caught here, unlike in readForms: a category that fails to parse ends the whole
    // fetch.
    for (const QJsonObject& item : items)
        categories.append(FormCategory::fromJson(ddbToJson(item), zone));
    co_return categories;
}

QCoro::Task<void> FormRemoteRepository::deleteCategory(QString siteId, QString categoryId)
{
    co_await m_table.deleteItem(partitionKey(siteId), kCategoryPrefix + categoryId);
}

QCoro::Task<void> FormRemoteRepository::pushSiteRules(QString siteId, SiteRules rules, int storedVersion)
{
    // Version 0 means the caller saw no stored rules, so the write succeeds only if there are
    // still none. Version 3 requires the stored version to be 3. Version 1 also accepts an
    // existing record without a version attribute, which thereby counts as version 1. A refused
    // write is not caught here and reaches the caller.
    ItemCondition unchanged{QStringLiteral("attribute_not_exists(pk)"), {}, {}};
    if (storedVersion > 0) {
        const QString matches = QStringLiteral("#v = :v");
        unchanged = {storedVersion == 1 ? matches + QStringLiteral(" OR (attribute_exists(pk) AND attribute_not_exists(#v))")
                                        : matches,
                     QJsonObject{{"#v", "version"}},
                     QJsonObject{{":v", QJsonObject{{"N", QString::number(storedVersion)}}}}};
    }
    co_await m_table.putItemIf(
        withKeys(fsRecordToDdb(rules.toJson()), partitionKey(siteId), kSiteRulesKey, QStringLiteral("SITE_RULES")),
        unchanged);
}

QCoro::Task<std::optional<SiteRules>> FormRemoteRepository::fetchSiteRules(QString siteId)
{
    // Read before the wait: the repository may be gone when the answer comes.
    const QTimeZone zone = m_clock.timeZone();
    const std::optional<QJsonObject> record = co_await readOnce(partitionKey(siteId), kSiteRulesKey);
    if (!record)
        co_return std::nullopt;
    co_return SiteRules::fromJson(*record, zone);
}

QCoro::Task<void> FormRemoteRepository::pushSeedVersion(QString siteId)
{
    co_await m_table.upsertItem(withKeys(QJsonObject{{"seedVersion", QJsonObject{{"S", seedVersion}}}},
                                         partitionKey(siteId), kSeedKey, QStringLiteral("FS_SEED")));
}

QCoro::Task<std::optional<QString>> FormRemoteRepository::fetchSeedVersion(QString siteId)
{
    const std::optional<QJsonObject> record = co_await readOnce(partitionKey(siteId), kSeedKey);
    if (!record || !record->contains("seedVersion"))
        co_return std::nullopt;
    // A missing marker gives none, while one of the wrong type throws, so the caller can tell an
    // unseeded site from an unreadable marker.
    if (!record->value("seedVersion").isString())
        throw FormatException(QStringLiteral("The stored seed marker cannot be read"));
    co_return record->value("seedVersion").toString();
}

QJsonObject FormRemoteRepository::entryItem(const QString& siteId, const FormEntry& entry) const
{
    return withTtl(withKeys(fsRecordToDdb(entry.toJson()), partitionKey(siteId), entrySortKey(entry),
                            QStringLiteral("FORM_ENTRY")),
                   entryTtlEpochSeconds(entry));
}

// Joins two versions of the same filing. Our entry is the base, and only what the amendments
// unknown to us changed is taken over from the stored copy.
FormEntry FormRemoteRepository::mergedWithStored(const FormEntry& stored, const FormEntry& ours)
{
    FormEntry merged = ours;
    QList<EntryAmendment> theirs;
    for (const EntryAmendment& amendment : stored.amendments)
        if (!ours.amendments.contains(amendment))
            theirs.append(amendment);
    // The stored copy holds no correction we lack, so our version replaces it as it stands.
    if (theirs.isEmpty())
        return merged;

    // What the other device corrected shows as it stored it; our other answers stay.
    for (const EntryAmendment& amendment : theirs) {
        for (const auto& [element, change] : amendment.changes) {
            // The value comes from the stored entry, not from the amendment, so several
            // corrections of one field end in its final state. A field absent there was cleared
            // and is removed from ours as well.
            if (stored.fieldValues.contains(element))
                merged.fieldValues.insert(element, stored.fieldValues.value(element));
            else
                merged.fieldValues.remove(element);
        }
    }
    QList<EntryAmendment> ourOwn;
    for (const EntryAmendment& amendment : ours.amendments)
        if (!stored.amendments.contains(amendment))
            ourOwn.append(amendment);
    // Gives an invalid time for an empty list; the caller tests ourOwn for emptiness before
    // comparing.
    const auto latest = [](const QList<EntryAmendment>& amendments) {
        QDateTime at;
        for (const EntryAmendment& amendment : amendments)
            if (!at.isValid() || amendment.at > at)
                at = amendment.at;
        return at;
    };
    // Statuses and verification move together and follow the side with the newest amendment of its
    // own. If theirs is from 10:05 and ours from 10:02, the stored ones are taken; at equal times
    // ours stay.
    if (ourOwn.isEmpty() || latest(theirs) > latest(ourOwn)) {
        merged.computedStatuses = stored.computedStatuses;
        merged.verifiedBy = stored.verifiedBy;
    }
    if (stored.editedAt && (!merged.editedAt || *stored.editedAt > *merged.editedAt))
        merged.editedAt = stored.editedAt;

    // Amendments known to both sides are already in the stored list, so adding only ourOwn avoids
    // duplicates. The stable sort keeps stored ones first where times are equal.
    QList<EntryAmendment> all = stored.amendments;
    all.append(ourOwn);
    std::stable_sort(all.begin(), all.end(),
                     [](const EntryAmendment& a, const EntryAmendment& b) { return a.at < b.at; });
    merged.amendments = all;
    return merged;
}

// Tells two separate filings under one key from two versions of the same one. A resent entry has
// the same submission time and user and is merged; a difference in either makes it another filing.
// If one side is not complete, the two are merged.
bool FormRemoteRepository::isAnotherFiling(const FormEntry& stored, const FormEntry& ours)
{
    return stored.isComplete && ours.isComplete
           && (stored.submittedAt != ours.submittedAt || stored.submittedByUserId != ours.submittedByUserId);
}

FormEntry FormRemoteRepository::keptAsAmendment(const FormEntry& stored, const FormEntry& ours)
{
    // The stored filing stays the record, with its own submitter and time; our filing is added to
    // it as an amendment.
    FormEntry kept = stored;
    // An amendment with our time and user shows that this filing was already added by an earlier
    // push. Only the fields it changed are set to our answers again, and no second amendment is
    // written.
    const auto earlier =
        std::find_if(stored.amendments.begin(), stored.amendments.end(), [&](const EntryAmendment& at) {
            return at.reason == filedAgainReason && at.at == ours.submittedAt && at.byUserId == ours.submittedByUserId;
        });
    if (earlier != stored.amendments.end()) {
        for (const auto& [element, change] : earlier->changes) {
            if (ours.fieldValues.contains(element))
                kept.fieldValues.insert(element, ours.fieldValues.value(element));
            else
                kept.fieldValues.remove(element);
        }
        return kept;
    }
    const AmendedChanges changes = diffFieldValues(stored.fieldValues, ours.fieldValues);
    if (changes.isEmpty())
        return kept;  // the same answers: nothing to keep twice
    // The amendment takes its statuses from the stored entry, so they remain on record after ours
    // replace them below. Say the stored answer is 4 and ours is 6: the entry then shows 6, and
    // the amendment holds the change to that field.
    kept.amendments.append(EntryAmendment{.at = ours.submittedAt,
                                          .byUserId = ours.submittedByUserId,
                                          .byName = ours.submittedByName,
                                          .reason = filedAgainReason,
                                          .changes = changes,
                                          .statusesBefore = stored.computedStatuses});
    std::stable_sort(kept.amendments.begin(), kept.amendments.end(),
                     [](const EntryAmendment& a, const EntryAmendment& b) { return a.at < b.at; });
    kept.fieldValues = ours.fieldValues;
    kept.computedStatuses = ours.computedStatuses;
    // The edit time only moves forward: a filing older than the last edit leaves it unchanged.
    if (!kept.editedAt || ours.submittedAt > *kept.editedAt)
        kept.editedAt = ours.submittedAt;
    return kept;
}

QCoro::Task<void> FormRemoteRepository::pushEntry(QString siteId, FormEntry entry)
{
    // Read before the wait: the repository may be gone when the answer comes.
    const QTimeZone zone = m_clock.timeZone();
    const QString pk = partitionKey(siteId);
    const QString sk = entrySortKey(entry);
    // A push whose read returns after the repository has gone (the session closing) stops there
    // and stays queued.
    const CancellationToken alive = m_tasks.token();
    // To be called after a wait and before the members are used again. The token is held by this
    // coroutine, so it can be asked even when the repository no longer exists.
    const auto stopIfGone = [&alive] {
        if (alive.isCancelled())
            throw RequestCancelledException("RequestCancelledException: the record's push was given up");
    };
    // Each round reads the stored copy afresh and combines it with the unchanged `entry`, so a
    // refused result is thrown away and not merged a second time.
    for (int attempt = 0; attempt < pushAttempts; ++attempt) {
        const std::optional<QJsonObject> stored = co_await m_table.fetchItem(pk, sk, true);
        stopIfGone();
        bool refused = false;
        try {
            if (!stored || stored->isEmpty()) {
                // If another device creates the record between the read and this write, the
                // condition fails and the next round finds a copy to combine with.
                co_await m_table.putItemIf(entryItem(siteId, entry), QStringLiteral("attribute_not_exists(pk)"), {});
            } else {
                const FormEntry storedEntry = FormEntry::fromJson(ddbToJson(*stored), zone);
                // The count is that of the copy just read, not of the result. If it had 2
                // amendments and we add 1, the write carries 3 but requires 2 in the table. Had
                // another device stored a third meanwhile, the write would be refused.
                const ItemCondition unchanged = amendmentsStillNumber(storedEntry.amendments.size());
                const FormEntry written = isAnotherFiling(storedEntry, entry) ? keptAsAmendment(storedEntry, entry)
                                                                              : mergedWithStored(storedEntry, entry);
                co_await m_table.putItemIf(entryItem(siteId, written), unchanged);
            }
        } catch (const DynamoException& failure) {
            // Only a failed condition leads to another round; network and other service errors
            // leave at once.
            if (!failure.isConditionalCheckFailed())
                throw;
            refused = true;
        }
        if (!refused)
            co_return;
        stopIfGone();
    }
    // Reached when each of the pushAttempts rounds was refused. Throwing tells the caller that the
    // record was not written.
    throw AppException(QStringLiteral("This record is being changed on another device; it will be sent again"));
}

QCoro::Task<void> FormRemoteRepository::deleteEntry(QString siteId, FormEntry entry)
{
    co_await m_table.deleteItem(partitionKey(siteId), entrySortKey(entry));
}

QCoro::Task<QList<FormEntry>> FormRemoteRepository::getEntriesForSite(QString siteId, QDateTime from,
                                                                      std::optional<QDateTime> to)
{
    // Read before the wait: the repository may be gone when the answer comes.
    const QTimeZone zone = m_clock.timeZone();
    const QList<QJsonObject> items =
        co_await m_table.fetchList(partitionKey(siteId), QString(), FetchListOptions{.between = entryKeyRange(from, to), .desc = true});
    QList<FormEntry> entries;
    for (const QJsonObject& item : items)
        entries.append(FormEntry::fromJson(ddbToJson(item), zone));
    co_return entries;
}

QCoro::Task<QList<FormEntry>> FormRemoteRepository::getEntriesForForm(QString siteId, QString formId, QDateTime from,
                                                                      std::optional<QDateTime> to)
{
    // The sort key holds the time and the entry id but no form id, so the site's whole range is
    // fetched and then filtered here.
    QList<FormEntry> entries = co_await getEntriesForSite(std::move(siteId), std::move(from), std::move(to));
    entries.removeIf([&formId](const FormEntry& entry) { return entry.formId != formId; });
    co_return entries;
}

QCoro::Task<QHash<QString, QDateTime>> FormRemoteRepository::lastFiledByFormSince(QString siteId, QDateTime since)
{
    // Read before the wait: the repository may be gone when the answer comes.
    const QTimeZone zone = m_clock.timeZone();
    const QList<QJsonObject> items = co_await m_table.fetchList(
        partitionKey(siteId), QString(),
        FetchListOptions{.between = entryKeyRange(since, std::nullopt),
                         .fields = QStringLiteral("formId,isComplete,recordedFor,submittedAt")});
    // A form with no usable filing in the range has no key in the result.
    QHash<QString, QDateTime> latest;
    for (const QJsonObject& item : items) {
        const QJsonObject record = ddbToJson(item);
        // The loop reads raw fields instead of building a FormEntry, because only the four
        // attributes requested above are present. A record without isComplete counts as
        // unfinished.
        if (record.value("isComplete") != QJsonValue(true) || !record.value("formId").isString())
            continue;
        // The submission time stands in only when "recordedFor" is absent. If it is present but
        // not text, the record is skipped.
        const QJsonValue covered = record.contains("recordedFor") ? record.value("recordedFor") : record.value("submittedAt");
        if (!covered.isString())
            continue;
        QDateTime at;
        try {
            at = DateTimeTz::parse(covered.toString(), zone).toTimeZone(zone);
        } catch (const FormatException&) {
            continue;
        }
        const QString formId = record.value("formId").toString();
        // The query sets no order, so the times are compared: 08:00, 14:00 and 11:00 for one form
        // leave 14:00.
        if (!latest.contains(formId) || at > latest.value(formId))
            latest.insert(formId, at);
    }
    co_return latest;
}

QCoro::Task<void> FormRemoteRepository::pushDraft(QString siteId, FormEntry entry)
{
    // The draft is written without a condition or a merge, unlike a filed entry.
    co_await m_table.upsertItem(withTtl(
        withKeys(fsRecordToDdb(entry.toJson()), partitionKey(siteId), draftSortKey(entry), QStringLiteral("FORM_DRAFT")),
        draftTtlEpochSeconds(entry)));
}

QCoro::Task<void> FormRemoteRepository::deleteDraft(QString siteId, FormEntry entry)
{
    co_await m_table.deleteItem(partitionKey(siteId), draftSortKey(entry));
}

QCoro::Task<QList<FormEntry>> FormRemoteRepository::getDraftsForSite(QString siteId)
{
    // Read before the wait: the repository may be gone when the answer comes.
    const QTimeZone zone = m_clock.timeZone();
    const QList<QJsonObject> items = co_await m_table.fetchList(partitionKey(siteId), kDraftPrefix);
    QList<FormEntry> drafts;
    for (const QJsonObject& item : items)
        drafts.append(FormEntry::fromJson(ddbToJson(item), zone));
    // The keys sort by form id and entry id, so the order by time, newest first, has to be made
    // here.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const FormEntry& a, const FormEntry& b) { return draftSavedAt(a) > draftSavedAt(b); });
    co_return drafts;
}

std::unique_ptr<FormRemoteRepository> makeFormRemoteRepository(Ref& ref)
{
    return std::make_unique<FormRemoteRepository>(ref.read(dynamoServiceProvider), ref.read(clockProvider));
}

}  // namespace brelvo
