#include "features/food_safety/services/form_service.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/audit/audit_service.h"
#include "core/session/current_session.h"
#include "core/session/session_actor.h"
#include "core/sync/sync_coordinator.h"
#include "features/food_safety/data/form_entry_local_repository.h"
#include "features/food_safety/data/form_entry_sync_repository.h"
#include "features/food_safety/data/form_remote_repository.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/follow_up_tasks.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/food_safety/services/record_form.h"
#include "features/food_safety/services/status_rules.h"
#include "utils/date_extensions.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QFile>
#include <QJsonArray>

#include <algorithm>

namespace brelvo {

namespace {

QDateTime draftTime(const FormEntry& entry)
{
    return entry.draftUpdatedAt.value_or(entry.submittedAt);
}

QJsonValue withoutDevicePath(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject media = value.toObject();
        if (media.contains(mediaKeys::localPath) && !media.value(mediaKeys::localPath).isNull())
            media.insert(mediaKeys::localPath, QJsonValue());
        return media;
    }
    if (value.isArray()) {
        QJsonArray list;
        for (const QJsonValue& item : value.toArray())
            list.append(item.isObject() ? withoutDevicePath(item) : item);
        return list;
    }
    return value;
}

// The device files of media that now carry their object key.
QStringList uploadedFiles(const QJsonObject& before, const QJsonObject& after)
{
    QStringList files;
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QList<QJsonObject> was = MediaRef::itemsIn(it.value());
        const QList<QJsonObject> now = MediaRef::itemsIn(after.value(it.key()));
        for (qsizetype i = 0; i < was.size() && i < now.size(); ++i)
            if (isPendingMedia(was[i]) && !isPendingMedia(now[i]))
                files.append(was[i].value(mediaKeys::localPath).toString());
    }
    return files;
}

void removeFiles(const QStringList& files)
{
    for (const QString& file : files)
        QFile::remove(file);
}

QString warningOf(const std::exception& error)
{
    return ErrorLogger::errorText(std::make_exception_ptr(error));
}

QString scalarAnswer(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return value.toVariant().toString();
    return QString();
}

}  // namespace

FormService::FormService(ProviderContainer& container)
    : m_container(container), m_tasks([](std::exception_ptr failure) {
          qCWarning(lcFoodSafety).noquote() << ErrorLogger::errorText(failure);
      })
{
}

std::optional<QString> FormService::currentSite() const
{
    return m_container.read(currentSiteIdProvider);
}

QDateTime FormService::now() const
{
    return m_container.read(clockProvider).now();
}

QDateTime FormService::onDevice(const QDateTime& time) const
{
    return time.toTimeZone(m_container.read(clockProvider).timeZone());
}

// ---- merging ----

QList<FormEntry> FormService::mergeDrafts(const QList<FormEntry>& first, const QList<FormEntry>& second)
{
    QList<FormEntry> kept;
    QHash<QString, qsizetype> at;
    for (const QList<FormEntry>* list : {&first, &second}) {
        for (const FormEntry& draft : *list) {
            const auto found = at.constFind(draft.id);
            if (found == at.constEnd()) {
                at.insert(draft.id, kept.size());
                kept.append(draft);
            } else if (!(draftTime(draft) < draftTime(kept[*found]))) {
                kept[*found] = draft;
            }
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const FormEntry& a, const FormEntry& b) { return draftTime(a) > draftTime(b); });
    return kept;
}

QList<FormEntry> FormService::mergeEntries(const QList<FormEntry>& first, const QList<FormEntry>& second)
{
    QList<FormEntry> kept;
    QHash<QString, qsizetype> at;
    for (const QList<FormEntry>* list : {&first, &second}) {
        for (const FormEntry& entry : *list) {
            const auto found = at.constFind(entry.id);
            if (found == at.constEnd()) {
                at.insert(entry.id, kept.size());
                kept.append(entry);
            } else {
                kept[*found] = entry;
            }
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const FormEntry& a, const FormEntry& b) { return a.submittedAt > b.submittedAt; });
    return kept;
}

QList<FormEntry> FormService::entriesLinkedTo(const QString& targetId, const QList<FormEntry>& entries,
                                              const QHash<QString, FoodSafetyForm>& formsById)
{
    QList<FormEntry> linked;
    for (const FormEntry& entry : entries) {
        if (entry.id == targetId || !entry.isComplete)
            continue;
        const QList<FormElement> elements = ReportBuilder::flattenElements(ReportBuilder::formForEntry(entry, formsById));
        const bool links = std::any_of(elements.begin(), elements.end(), [&](const FormElement& element) {
            return element.type == FieldType::entryRef && scalarAnswer(entry.fieldValues.value(element.id)) == targetId;
        });
        if (links)
            linked.append(entry);
    }
    std::stable_sort(linked.begin(), linked.end(),
                     [](const FormEntry& a, const FormEntry& b) { return a.coveredAt() < b.coveredAt(); });
    return linked;
}

// ---- invalidation ----

void FormService::invalidateEntryProviders(const QString& entryId)
{
    m_container.invalidate(recentFormEntriesProvider);
    m_container.invalidate(pendingScheduledTasksProvider);
    m_container.invalidate(openDraftsProvider);
    m_container.invalidate(entryByIdProvider(entryId));
    m_container.read(entriesRevisionProvider.notifier()).bump();
}

void FormService::invalidateDraftProviders(const QString& entryId)
{
    m_container.invalidate(recentFormEntriesProvider);
    m_container.invalidate(openDraftsProvider);
    m_container.invalidate(entryByIdProvider(entryId));
}

int EntriesRevision::bump()
{
    const int before = state();
    setState(before + 1);
    return before;
}

// ---- records and drafts ----

QCoro::Task<void> FormService::saveEntry(FormEntry entry, std::optional<FoodSafetyForm> form)
{
    if (form)
        entry.computedStatuses = ComputedStatusRules::evaluate(*form, entry.fieldValues);
    entry.syncStatus = SyncStatus::pending;
    FormEntryLocalRepository& local = m_container.read(formEntryLocalRepositoryProvider);
    // A screen's copy of a record already sent keeps the device's note of that first send.
    if (const std::optional<FormEntry> held = local.getEntry(entry.id); held && !entry.syncedAt)
        entry.syncedAt = held->syncedAt;
    local.saveEntry(entry);
    co_await unshareDraft(entry);
    co_await m_container.read(formEntrySyncRepositoryProvider).queueSubmit(entry);
    // The reminders follow the record through the change queue; the filing never waits on them.
    FollowUpTaskSync& followUps = m_container.read(followUpTaskSyncProvider);
    if (form) {
        try {
            co_await followUps.queueSpawn(entry, *form);
        } catch (const std::exception& error) {
            qCWarning(lcFoodSafety).noquote() << QStringLiteral("follow-up reminders not queued for") << entry.id
                                              << warningOf(error);
        }
    }
    try {
        co_await followUps.queueCompleteDue(entry, now().date());
    } catch (const std::exception& error) {
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("due reminders not queued for") << entry.id << warningOf(error);
    }
    invalidateEntryProviders(entry.id);
}

QCoro::Task<FormEntry> FormService::saveDraft(FormEntry entry)
{
    QStringList uploaded;
    if (FoodSafetyMediaService::hasPendingMedia(entry.id, entry.fieldValues)) {
        const QJsonObject patched =
            co_await m_container.read(foodSafetyMediaServiceProvider).uploadPendingMedia(entry.id, entry.fieldValues);
        uploaded = uploadedFiles(entry.fieldValues, patched);
        entry.fieldValues = patched;
    }
    FormEntryLocalRepository& local = m_container.read(formEntryLocalRepositoryProvider);
    // Filed while the upload ran: the filed record stays, with the files it names.
    if (const std::optional<FormEntry> stored = local.getEntry(entry.id); stored && stored->isComplete)
        co_return *stored;
    entry.draftUpdatedAt = now();
    local.saveEntry(entry);
    removeFiles(uploaded);
    invalidateDraftProviders(entry.id);
    co_await shareDraft(entry);
    co_return entry;
}

QCoro::Task<void> FormService::shareDraft(FormEntry entry)
{
    try {
        const FormEntry shared = cloudCopy(entry, now());
        // The repository is read when the turn comes: it may have been made again meanwhile.
        co_await m_cloudDrafts.run(
            [&] { return m_container.read(formRemoteRepositoryProvider).pushDraft(entry.siteId, shared); });
    } catch (const std::exception& error) {
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("could not share draft") << entry.formName << warningOf(error);
        co_return;
    }
    FormEntryLocalRepository& local = m_container.read(formEntryLocalRepositoryProvider);
    // A save that landed meanwhile is newer than what was shared.
    const std::optional<FormEntry> current = local.getEntry(entry.id);
    if (current && !current->isComplete && draftTime(*current) == draftTime(entry))
        local.saveEntry(current->copyWith({.syncStatus = SyncStatus::synced}));
}

QCoro::Task<void> FormService::unshareDraft(FormEntry entry)
{
    try {
        co_await m_cloudDrafts.run(
            [&] { return m_container.read(formRemoteRepositoryProvider).deleteDraft(entry.siteId, entry); });
    } catch (const std::exception& error) {
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("could not clear shared draft") << entry.id << warningOf(error);
    }
}

QCoro::Task<std::optional<FormEntry>> FormService::sharedDraft(QString entryId)
{
    const std::optional<QString> site = currentSite();
    if (!site)
        co_return std::nullopt;
    try {
        for (const FormEntry& draft : co_await m_container.read(formRemoteRepositoryProvider).getDraftsForSite(*site))
            if (draft.id == entryId)
                co_return draft;
    } catch (const std::exception& error) {
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("could not read shared drafts:") << warningOf(error);
    }
    co_return std::nullopt;
}

QCoro::Task<QList<FormEntry>> FormService::openDrafts(QString siteId)
{
    // A reader's wait may outlive the service (a closing session): nothing of it is touched then.
    const CancellationToken alive = m_tasks.token();
    FormEntryLocalRepository& local = m_container.read(formEntryLocalRepositoryProvider);
    QList<FormEntry> device = local.getEntriesForSite(siteId);
    device.removeIf([](const FormEntry& entry) { return entry.isComplete; });
    QList<FormEntry> shared;
    try {
        shared = co_await m_container.read(formRemoteRepositoryProvider).getDraftsForSite(siteId);
    } catch (const std::exception& error) {
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("could not read shared drafts: ") + warningOf(error);
        co_return mergeDrafts({}, device);
    }
    if (alive.isCancelled())
        co_return {};
    QSet<QString> sharedIds;
    for (const FormEntry& draft : shared)
        sharedIds.insert(draft.id);
    const QDateTime at = now();
    QList<FormEntry> kept;
    for (const FormEntry& draft : device) {
        // Shared once, and its shared copy has gone since: filed or thrown away elsewhere.
        const bool gone = draft.syncStatus == SyncStatus::synced && !sharedIds.contains(draft.id)
                          && draftTime(draft).msecsTo(at) > sharedDraftGraceSeconds * 1000;
        if (!gone) {
            kept.append(draft);
            continue;
        }
        local.deleteEntry(draft.id);
        m_container.read(foodSafetyMediaServiceProvider).deleteEntryLocalMedia(draft.id);
    }
    co_return mergeDrafts(shared, kept);
}

QCoro::Task<std::optional<FormEntry>> FormService::getDraftForForm(QString formId)
{
    const std::optional<QString> site = currentSite();
    if (!site)
        co_return std::nullopt;
    for (const FormEntry& draft : co_await openDrafts(*site))
        if (draft.formId == formId)
            co_return draft;
    co_return std::nullopt;
}

QCoro::Task<void> FormService::deleteMediaOf(FormEntry entry)
{
    FoodSafetyMediaService& media = m_container.read(foodSafetyMediaServiceProvider);
    for (auto it = entry.fieldValues.begin(); it != entry.fieldValues.end(); ++it)
        for (const QJsonObject& item : MediaRef::itemsIn(it.value()))
            if (item.value(mediaKeys::s3Key).isString() || item.value(mediaKeys::localPath).isString())
                co_await media.deletePhoto(entry.id, item);
    media.deleteEntryLocalMedia(entry.id);
}

QCoro::Task<void> FormService::discardDraft(QString entryId)
{
    FormEntryLocalRepository& local = m_container.read(formEntryLocalRepositoryProvider);
    std::optional<FormEntry> draft = local.getEntry(entryId);
    if (!draft)
        draft = co_await sharedDraft(entryId);
    if (!draft || draft->isComplete)
        co_return;
    co_await deleteMediaOf(*draft);
    local.deleteEntry(entryId);
    co_await unshareDraft(*draft);
    invalidateDraftProviders(entryId);
}

QCoro::Task<QList<FormEntry>> FormService::entriesForDay(QString siteId, QDateTime day)
{
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    const QDate date = day.date();
    const QDateTime start(date, QTime(0, 0), zone);
    // The next midnight, so a day of 23 or 25 hours is covered exactly.
    const QDateTime end = QDateTime(date.addDays(1), QTime(0, 0), zone).addMSecs(-1);
    const CancellationToken alive = m_tasks.token();
    QList<FormEntry> device = m_container.read(formEntryLocalRepositoryProvider).getEntriesForSite(siteId, start, end);
    const QList<FormEntry> cloud = co_await m_container.read(formRemoteRepositoryProvider).getEntriesForSite(siteId, start, end);
    if (alive.isCancelled())
        co_return {};
    for (const FormEntry& draft : co_await openDrafts(siteId))
        if (draft.coveredAt().toTimeZone(zone).date() == date)
            device.append(draft);
    co_return mergeEntries(cloud, device);
}

QCoro::Task<QList<FormEntry>> FormService::entriesSince(QString siteId, QDateTime start)
{
    // The device's copies are read before the wait: a reader's run may outlive the container
    // (a closing session), and nothing held by it is touched once the cloud answers.
    const QList<FormEntry> device = m_container.read(formEntryLocalRepositoryProvider).getEntriesForSite(siteId, onDevice(start));
    const QList<FormEntry> cloud = co_await m_container.read(formRemoteRepositoryProvider).getEntriesForSite(siteId, start);
    co_return mergeEntries(cloud, device);
}

QCoro::Task<QList<FormEntry>> FormService::recentEntries(QString siteId, int count)
{
    const QDateTime since = m_container.read(clockProvider).nowUtc().addSecs(-recentCloudSeconds);
    const CancellationToken alive = m_tasks.token();
    // Filed records still waiting to sync show whatever their age.
    QList<FormEntry> device = m_container.read(formEntryLocalRepositoryProvider).getEntriesForSite(siteId);
    device.removeIf([](const FormEntry& entry) { return !entry.isComplete; });
    const QList<FormEntry> cloud = co_await m_container.read(formRemoteRepositoryProvider).getEntriesForSite(siteId, since);
    if (alive.isCancelled())
        co_return {};
    device.append(co_await openDrafts(siteId));
    co_return mergeEntries(cloud, device).mid(0, std::max(count, 0));
}

QCoro::Task<QList<FormEntry>> FormService::entriesForFormInRange(QString siteId, QString formId, QDateTime from,
                                                                 QDateTime to)
{
    co_await drainOutbox();
    const QList<FormEntry> cloud =
        co_await m_container.read(formRemoteRepositoryProvider).getEntriesForForm(siteId, formId, from, to);
    co_return mergeEntries(cloud, m_container.read(formEntryLocalRepositoryProvider)
                                      .getEntriesForForm(siteId, formId, onDevice(from), onDevice(to)));
}

QCoro::Task<QList<FormEntry>> FormService::recentForForm(QString formId)
{
    const std::optional<QString> site = currentSite();
    if (!site)
        co_return QList<FormEntry>{};
    const QDateTime since = m_container.read(clockProvider).nowUtc().addSecs(-recentCloudSeconds);
    const QList<FormEntry> cloud =
        co_await m_container.read(formRemoteRepositoryProvider).getEntriesForForm(*site, formId, since);
    const QList<FormEntry> merged =
        mergeEntries(cloud, m_container.read(formEntryLocalRepositoryProvider).getEntriesForForm(*site, formId));
    co_return merged.mid(0, recentForFormCount);
}

QCoro::Task<std::optional<FormEntry>> FormService::lastEntryForForm(QString formId)
{
    const std::optional<QString> site = currentSite();
    if (!site)
        co_return std::nullopt;
    const QDateTime since = m_container.read(clockProvider).nowUtc().addSecs(-recentCloudSeconds);
    const QList<FormEntry> cloud =
        co_await m_container.read(formRemoteRepositoryProvider).getEntriesForForm(*site, formId, since);
    for (const FormEntry& entry :
         mergeEntries(cloud, m_container.read(formEntryLocalRepositoryProvider).getEntriesForForm(*site, formId)))
        if (entry.isComplete)
            co_return entry;
    co_return std::nullopt;
}

QCoro::Task<std::optional<FormEntry>> FormService::findEntryById(QString entryId)
{
    if (std::optional<FormEntry> device = m_container.read(formEntryLocalRepositoryProvider).getEntry(entryId))
        co_return device;
    const std::optional<QString> site = currentSite();
    if (!site)
        co_return std::nullopt;
    const QDateTime since = m_container.read(clockProvider).nowUtc().addSecs(-recentCloudSeconds);
    for (const FormEntry& entry : co_await m_container.read(formRemoteRepositoryProvider).getEntriesForSite(*site, since))
        if (entry.id == entryId)
            co_return entry;
    co_return std::nullopt;
}

QCoro::Task<void> FormService::deleteEntry(FormEntry entry)
{
    // Whether the cloud holds a copy is the device's to know: its copy remembers the first send.
    const std::optional<FormEntry> device = m_container.read(formEntryLocalRepositoryProvider).getEntry(entry.id);
    const bool sent = entry.syncStatus == SyncStatus::synced || entry.syncedAt || (device && device->syncedAt);
    // The cloud copy goes first: a record whose cloud copy stays keeps its evidence too.
    try {
        co_await m_container.read(formRemoteRepositoryProvider).deleteEntry(entry.siteId, entry);
    } catch (const std::exception& error) {
        if (sent)
            throw;
        // Never sent: there was nothing to delete.
        qCInfo(lcFoodSafety).noquote() << QStringLiteral("cloud copy of %1 not deleted:").arg(entry.id) << warningOf(error);
    }
    if (!entry.isComplete)
        co_await unshareDraft(entry);
    m_container.read(formEntryLocalRepositoryProvider).deleteEntry(entry.id);
    co_await deleteMediaOf(entry);
    invalidateEntryProviders(entry.id);
}

QCoro::Task<void> FormService::logAmendment(FormEntry entry, EntryAmendment amendment)
{
    QJsonArray fields;
    for (const auto& [fieldId, change] : amendment.changes)
        fields.append(fieldId);
    const QJsonObject metadata{{"formId", entry.formId},
                               {"formName", entry.formName},
                               {"reason", amendment.reason},
                               {"fields", fields},
                               {"hadFailure", amendment.hadFailure()}};
    co_await m_container.read(auditServiceProvider)
        .logEvent(AuditAction::foodSafetyEntryAmended, metadata, QStringLiteral("FOOD_SAFETY_ENTRY"), entry.id);
}

QCoro::Task<bool> FormService::auditedAmendment(FormEntry entry, EntryAmendment amendment)
{
    try {
        co_await logAmendment(entry, amendment);
        co_return true;
    } catch (const std::exception& error) {
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("amendment of %1 not audited yet:").arg(entry.id)
                                          << warningOf(error);
    }
    co_return false;
}

QCoro::Task<void> FormService::logSavedAmendment(FormEntry entry, EntryAmendment amendment)
{
    if (co_await auditedAmendment(entry, amendment))
        co_return;
    m_tasks.start([this, entry, amendment](CancellationToken alive) -> QCoro::Task<void> {
        Clock& clock = m_container.read(clockProvider);
        for (int attempt = 0; attempt < auditRetries; ++attempt) {
            co_await clock.sleep(auditRetryGap, alive);
            if (!alive || co_await auditedAmendment(entry, amendment))
                co_return;
        }
    });
}

// ---- sync ----

QJsonObject FormService::withoutLocalPaths(const QJsonObject& values)
{
    QJsonObject result;
    for (auto it = values.begin(); it != values.end(); ++it)
        result.insert(it.key(), withoutDevicePath(it.value()));
    return result;
}

FormEntry FormService::cloudCopy(const FormEntry& entry, const QDateTime& now)
{
    return entry.copyWith({.fieldValues = withoutLocalPaths(entry.fieldValues),
                           .syncStatus = SyncStatus::synced,
                           .syncedAt = entry.syncedAt.value_or(now)});
}

void FormService::dropDeviceCopyIfUnchanged(const FormEntry& sent)
{
    FormEntryLocalRepository& local = m_container.read(formEntryLocalRepositoryProvider);
    const std::optional<FormEntry> now = local.getEntry(sent.id);
    if (!now || *now != sent)
        return;
    local.deleteEntry(sent.id);
    // Its files were all sent with it: a folder left behind would never be cleared.
    m_container.read(foodSafetyMediaServiceProvider).deleteEntryLocalMedia(sent.id);
}

FormEntry FormService::rememberFirstSend(const FormEntry& sent)
{
    FormEntryLocalRepository& local = m_container.read(formEntryLocalRepositoryProvider);
    const std::optional<FormEntry> held = local.getEntry(sent.id);
    if (!held || held->syncedAt)
        return sent;
    const FormEntry marked = held->copyWith({.syncedAt = now()});
    local.saveEntry(marked);
    return *held == sent ? marked : sent;
}

QCoro::Task<void> FormService::pushQueuedEntry(FormEntry entry, bool waitForMedia, CancellationToken cancel)
{
    FormRemoteRepository& remote = m_container.read(formRemoteRepositoryProvider);
    try {
        co_await remote.pushEntry(entry.siteId, cloudCopy(entry, now()));
    } catch (...) {
        // Sent again by the queue; an abandoned send changed nothing.
        if (!cancel.isCancelled()) {
            m_container.read(formEntryLocalRepositoryProvider).markSyncFailed(entry.id);
            invalidateEntryProviders(entry.id);
        }
        throw;
    }
    if (cancel.isCancelled())
        co_return;
    entry = rememberFirstSend(entry);
    co_await unshareDraft(entry);
    if (cancel.isCancelled())
        co_return;
    if (!FoodSafetyMediaService::hasPendingMedia(entry.id, entry.fieldValues)) {
        dropDeviceCopyIfUnchanged(entry);
        invalidateEntryProviders(entry.id);
        co_return;
    }
    if (waitForMedia) {
        co_await uploadMediaAndPatch(std::move(entry), std::move(cancel));
        co_return;
    }
    m_tasks.start([this, entry](CancellationToken alive) -> QCoro::Task<void> {
        try {
            co_await uploadMediaAndPatch(entry, alive);
            co_return;
        } catch (...) {
            qCInfo(lcFoodSafety).noquote() << QStringLiteral("media of %1 not uploaded: %2")
                                                  .arg(entry.id, ErrorLogger::errorText(std::current_exception()));
        }
        // The token, not the scope: the service itself may have gone meanwhile.
        if (alive)
            co_await m_container.read(formEntrySyncRepositoryProvider).queueMediaRetry(entry);
    });
}

QCoro::Task<void> FormService::uploadMediaAndPatch(FormEntry entry, CancellationToken cancel)
{
    FormEntryLocalRepository& local = m_container.read(formEntryLocalRepositoryProvider);
    // A copy saved or dropped meanwhile goes with its own send: this older one writes nothing.
    const auto stillTheDevicesCopy = [&] {
        const std::optional<FormEntry> current = local.getEntry(entry.id);
        return current && *current == entry;
    };
    try {
        if (!stillTheDevicesCopy())
            co_return;
        FoodSafetyMediaService& media = m_container.read(foodSafetyMediaServiceProvider);
        const QJsonObject patched = co_await media.uploadPendingMedia(entry.id, entry.fieldValues);
        if (cancel.isCancelled() || !stillTheDevicesCopy())
            co_return;
        const QStringList uploaded = uploadedFiles(entry.fieldValues, patched);
        const FormEntry withKeys = entry.copyWith({.fieldValues = patched});
        // The keys are kept on the device before any file goes, so a crash never loses a photo.
        local.saveEntry(withKeys);
        co_await m_container.read(formRemoteRepositoryProvider).pushEntry(entry.siteId, cloudCopy(withKeys, now()));
        if (cancel.isCancelled())
            co_return;
        removeFiles(uploaded);
        if (FoodSafetyMediaService::hasPendingMedia(entry.id, patched))
            throw AppException(QStringLiteral("media for \"%1\" still waiting to upload").arg(entry.formName));
        dropDeviceCopyIfUnchanged(withKeys);
    } catch (const std::exception&) {
        if (!cancel.isCancelled()) {
            local.markSyncFailed(entry.id);
            invalidateEntryProviders(entry.id);
        }
        throw;
    }
    invalidateEntryProviders(entry.id);
}

QCoro::Task<void> FormService::drainOutbox()
{
    co_await m_container.read(formEntrySyncRepositoryProvider).ticketLeftovers();
    co_await m_container.read(syncCoordinatorProvider).forceRetryPending();
}

// ---- forms and categories ----

QCoro::Task<std::optional<FoodSafetyForm>> FormService::getForm(QString formId, CancellationToken cancel)
{
    if (const std::optional<QString> site = currentSite())
        if (std::optional<FoodSafetyForm> form = co_await m_container.read(formRemoteRepositoryProvider)
                                                     .getFormForSite(*site, formId, std::move(cancel)))
            co_return form;
    for (const FoodSafetyForm& form : ExampleForms::all())
        if (form.id == formId)
            co_return form;
    co_return std::nullopt;
}

QCoro::Task<QList<FoodSafetyForm>> FormService::getFormsForSite(QString siteId)
{
    co_return co_await m_container.read(formRemoteRepositoryProvider).getFormsForSite(siteId);
}

QCoro::Task<void> FormService::saveForm(FoodSafetyForm form)
{
    const QDateTime read = form.updatedAt;
    // Never the stamp it replaces, or a stale copy of the same moment would still match it.
    form.updatedAt = std::max(now(), read.addMSecs(1));
    ProviderContainer& container = m_container;
    try {
        co_await container.read(formRemoteRepositoryProvider).saveFormOver(form, read);
    } catch (const FormChangedElsewhereException&) {
        container.invalidate(formsProvider);
        throw;
    }
    container.invalidate(formsProvider);
}

QCoro::Task<void> FormService::deactivateForm(QString formId)
{
    const std::optional<QString> site = currentSite();
    if (!site)
        co_return;
    co_await m_container.read(formRemoteRepositoryProvider).setFormActive(*site, formId, false, now());
    m_container.invalidate(formsProvider);
}

QCoro::Task<void> FormService::saveCategory(FormCategory category)
{
    const FormCategory saved = category.copyWith(now());
    co_await m_container.read(formRemoteRepositoryProvider).pushCategory(saved.siteId, saved);
}

QCoro::Task<void> FormService::deleteCategory(QString categoryId, QString siteId)
{
    co_await m_container.read(formRemoteRepositoryProvider).deleteCategory(siteId, categoryId);
}

QCoro::Task<QList<FormCategory>> FormService::getCategoriesForSite(QString siteId)
{
    co_return co_await m_container.read(formRemoteRepositoryProvider).fetchCategories(siteId);
}

QString FormService::currentActorId() const
{
    const std::optional<SessionActor> actor = m_container.read(sessionActorProvider);
    return actor ? actor->actorId : QStringLiteral("unknown");
}

QString FormService::currentActorName() const
{
    const std::optional<SessionActor> actor = m_container.read(sessionActorProvider);
    return actor ? actor->actorName : QStringLiteral("Unknown");
}

std::unique_ptr<FormService> makeFormService(Ref& ref)
{
    return std::make_unique<FormService>(ref.container());
}

// ---- providers ----

const FutureProvider<QList<FoodSafetyForm>> formsProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<FoodSafetyForm>> {
        const std::optional<QString> site = ref.watch(currentSiteIdProvider);
        if (!site)
            co_return ExampleForms::all();
        ErrorLogger& logger = ref.read(errorLoggerProvider);
        const QString siteId = *site;
        co_return co_await ref.read(formRemoteRepositoryProvider)
            .getFormsForSite(siteId, [&logger, siteId](const QString& sortKey, const std::exception& error) {
                logger.logError(std::make_exception_ptr(AppException(
                    QStringLiteral("Food safety form %1 at SITE#%2 could not be read and is left out of the forms list: %3")
                        .arg(sortKey, siteId, warningOf(error)))));
            });
    }};

const FutureProvider<QList<FormCategory>> formCategoriesProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<FormCategory>> {
        const std::optional<QString> site = ref.watch(currentSiteIdProvider);
        if (!site)
            co_return QList<FormCategory>{};
        QList<FormCategory> categories = co_await ref.read(formServiceProvider).getCategoriesForSite(*site);
        std::stable_sort(categories.begin(), categories.end(), [](const FormCategory& a, const FormCategory& b) {
            return a.name.toLower() < b.name.toLower();
        });
        co_return categories;
    }};

const FutureProvider<QList<FormEntry>> recentFormEntriesProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<FormEntry>> {
        const std::optional<QString> site = ref.watch(currentSiteIdProvider);
        if (!site)
            co_return QList<FormEntry>{};
        co_return co_await ref.read(formServiceProvider).recentEntries(*site, 20);
    }};

const FutureProvider<QList<FormEntry>> openDraftsProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<FormEntry>> {
        const std::optional<QString> site = ref.watch(currentSiteIdProvider);
        if (!site)
            co_return QList<FormEntry>{};
        co_return co_await ref.read(formServiceProvider).openDrafts(*site);
    }};

const FutureProvider<QSet<QString>> formIdsWithDraftProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QSet<QString>> {
        const QList<FormEntry>* drafts = settled(ref.watch(openDraftsProvider));
        if (!drafts)
            co_await untilReplaced(ref);
        QSet<QString> ids;
        if (drafts)
            for (const FormEntry& draft : *drafts)
                ids.insert(draft.formId);
        co_return ids;
    }};

const FutureProviderFamily<std::optional<FormEntry>, QString> entryByIdProvider{
    AutoDispose, [](Ref& ref, const QString& id) -> QCoro::Task<std::optional<FormEntry>> {
        co_return co_await ref.read(formServiceProvider).findEntryById(id);
    }};

const FutureProviderFamily<QList<FormEntry>, QString> correctiveActionsForProvider{
    AutoDispose, [](Ref& ref, const QString& id) -> QCoro::Task<QList<FormEntry>> {
        const std::optional<QString> site = ref.watch(currentSiteIdProvider);
        if (!site)
            co_return QList<FormEntry>{};
        const std::optional<FormEntry>* entry = settled(ref.watch(entryByIdProvider(id)));
        const QList<FoodSafetyForm>* forms = settled(ref.watch(formsProvider));
        if (!entry || !forms)
            co_await untilReplaced(ref);
        if (!entry || !forms || !*entry)
            co_return QList<FormEntry>{};
        QHash<QString, FoodSafetyForm> byId;
        for (const FoodSafetyForm& form : *forms)
            byId.insert(form.id, form);
        const QString target = (*entry)->id;
        // A calendar day back, so the night the clocks change does not move the start an hour.
        const QDateTime start =
            addCalendarDays((*entry)->coveredAt().toTimeZone(ref.read(clockProvider).timeZone()), -1);
        const QList<FormEntry> since = co_await ref.read(formServiceProvider).entriesSince(*site, start);
        co_return FormService::entriesLinkedTo(target, since, byId);
    }};

}  // namespace brelvo
