#pragma once

// The form service: the one writer of food-safety records, drafts, forms and categories. Filed
// records go to the device store and the change queue; drafts stay on the device and are shared
// through the cloud table; reads merge the cloud copies with the device copies (the device copy
// wins). It holds nothing but the container and reads its collaborators when it runs.

#include "base/async/cancellation_token.h"
#include "base/async/serial_queue.h"
#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class FormService {
public:
    // A synced device draft whose shared copy is gone is dropped once older than this.
    static constexpr qint64 sharedDraftGraceSeconds = 120;
    static constexpr qint64 recentCloudSeconds = 7776000;   // 90 days
    static constexpr int recentForFormCount = 10;

    explicit FormService(ProviderContainer& container);

    // ---- records and drafts ----

    // Files a record: judges its checks when the form is given, stores it as pending, drops its
    // shared draft, queues its send and sets up and completes its follow-up reminders. A failure
    // to store or queue reaches the caller.
    QCoro::Task<void> saveEntry(FormEntry entry, std::optional<FoodSafetyForm> form = std::nullopt);
    // Uploads what it can of the draft's media, stores it with a fresh draft time and shares it.
    // A record already filed under the id is never turned back into a draft: it is given back
    // unchanged.
    QCoro::Task<FormEntry> saveDraft(FormEntry entry);
    QCoro::Task<std::optional<FormEntry>> getDraftForForm(QString formId);
    // Throws the draft away here and in the cloud, with its media; a filed record is left alone.
    QCoro::Task<void> discardDraft(QString entryId);
    // The site's drafts of this device and the shared ones, newest draft time first.
    QCoro::Task<QList<FormEntry>> openDrafts(QString siteId);

    // The records and drafts of the local calendar day of `day`, newest filing first.
    QCoro::Task<QList<FormEntry>> entriesForDay(QString siteId, QDateTime day);
    QCoro::Task<QList<FormEntry>> entriesSince(QString siteId, QDateTime start);
    QCoro::Task<QList<FormEntry>> recentEntries(QString siteId, int count);
    // Sends what is waiting first, so an export reads every record filed here.
    QCoro::Task<QList<FormEntry>> entriesForFormInRange(QString siteId, QString formId, QDateTime from, QDateTime to);
    QCoro::Task<QList<FormEntry>> recentForForm(QString formId);
    QCoro::Task<std::optional<FormEntry>> lastEntryForForm(QString formId);
    QCoro::Task<std::optional<FormEntry>> findEntryById(QString entryId);
    // The cloud item first (a record once sent, as its device copy remembers, whose cloud item
    // cannot be deleted stays whole), then the shared draft, the device copy and the media.
    QCoro::Task<void> deleteEntry(FormEntry entry);
    // The audit event of a corrected record; storing it is the caller's saveEntry.
    QCoro::Task<void> logAmendment(FormEntry entry, EntryAmendment amendment);
    // The amendment's audit line of a record already saved: a failure is tried again on its own
    // (every `auditRetryGap`, at most `auditRetries` times), never passed on, so the screen says
    // the record was saved and no second press files the amendment again.
    QCoro::Task<void> logSavedAmendment(FormEntry entry, EntryAmendment amendment);
    static constexpr std::chrono::seconds auditRetryGap{30};
    static constexpr int auditRetries = 5;

    // ---- sync ----

    // Writes the cloud copy of a filed record (synced, its "syncedAt", no device paths) and drops
    // the shared draft. A failure marks the device copy syncFailed and is passed on. Then, with
    // no media waiting, the device copy goes; with media, they are uploaded and their keys
    // patched in, now when `waitForMedia`, else in the background, queueing a media retry when
    // that fails. The device copy is deleted only while it is still the one this send read, so
    // a change saved meanwhile stays with its own queued change.
    QCoro::Task<void> pushQueuedEntry(FormEntry entry, bool waitForMedia, CancellationToken cancel = {});
    // Queues what lost its change and sends everything waiting now.
    QCoro::Task<void> drainOutbox();

    // The record as the cloud keeps it.
    static FormEntry cloudCopy(const FormEntry& entry, const QDateTime& now);
    // Media maps (a value or the maps of a list value) with a null "localPath".
    static QJsonObject withoutLocalPaths(const QJsonObject& values);

    // ---- forms and categories ----

    // The site's form (active or not), else the starter template of that id.
    QCoro::Task<std::optional<FoodSafetyForm>> getForm(QString formId, CancellationToken cancel = {});
    QCoro::Task<QList<FoodSafetyForm>> getFormsForSite(QString siteId);
    // Stamped now and written only over the stored form whose "updatedAt" is the one `form`
    // carries (the version its caller read); else FormChangedElsewhereException with the stored
    // form, and the forms read again.
    QCoro::Task<void> saveForm(FoodSafetyForm form);
    // Hides the site's form (only its switch); a template the site never copied is left alone.
    QCoro::Task<void> deactivateForm(QString formId);
    QCoro::Task<void> saveCategory(FormCategory category);
    QCoro::Task<void> deleteCategory(QString categoryId, QString siteId);
    QCoro::Task<QList<FormCategory>> getCategoriesForSite(QString siteId);

    // ---- who acts ----

    QString currentActorId() const;     // "unknown" with nobody acting
    QString currentActorName() const;   // "Unknown" with nobody acting

    // ---- merging (pure) ----

    // One draft per id, the later draft time winning and the second list winning a tie; newest
    // draft time first.
    static QList<FormEntry> mergeDrafts(const QList<FormEntry>& first, const QList<FormEntry>& second);
    // One entry per id, the second list winning; newest filing first.
    static QList<FormEntry> mergeEntries(const QList<FormEntry>& first, const QList<FormEntry>& second);
    // The filed records other than the target whose record-link answer names it, oldest first.
    static QList<FormEntry> entriesLinkedTo(const QString& targetId, const QList<FormEntry>& entries,
                                            const QHash<QString, FoodSafetyForm>& formsById);

    void invalidateEntryProviders(const QString& entryId);
    void invalidateDraftProviders(const QString& entryId);

private:
    QCoro::Task<void> shareDraft(FormEntry entry);
    QCoro::Task<void> unshareDraft(FormEntry entry);
    QCoro::Task<std::optional<FormEntry>> sharedDraft(QString entryId);
    QCoro::Task<void> deleteMediaOf(FormEntry entry);
    // True once the amendment's audit line is written; a failure is logged.
    QCoro::Task<bool> auditedAmendment(FormEntry entry, EntryAmendment amendment);
    QCoro::Task<void> uploadMediaAndPatch(FormEntry entry, CancellationToken cancel);
    // Drops the device's copy, and its media folder, when it is still `sent`.
    void dropDeviceCopyIfUnchanged(const FormEntry& sent);
    // Marks the device's copy as once sent ("syncedAt"), so a delete must then reach the cloud;
    // gives `sent` as marked when it is that copy.
    FormEntry rememberFirstSend(const FormEntry& sent);
    std::optional<QString> currentSite() const;
    QDateTime now() const;
    // The device store compares local times as text: bounds go in the clock's zone.
    QDateTime onDevice(const QDateTime& time) const;

    ProviderContainer& m_container;
    TaskScope m_tasks;
    // The cloud's drafts are written one at a time, in the order they were asked: a discard or a
    // filing sent while a save's share is still on its way would otherwise land first, and the
    // share would bring the draft back on every till.
    SerialQueue m_cloudDrafts;
};

std::unique_ptr<FormService> makeFormService(Ref& ref);
inline const Provider<FormService> formServiceProvider{&makeFormService};

// Counts writes of records, for readers that must recompute after one.
class EntriesRevision : public Notifier<int> {
public:
    // The value before.
    int bump();

protected:
    int build(Ref&) override { return 0; }
};
inline const NotifierProvider<EntriesRevision> entriesRevisionProvider;

// The current site's active forms; the starter templates without a site.
extern const FutureProvider<QList<FoodSafetyForm>> formsProvider;
// The current site's categories by name.
extern const FutureProvider<QList<FormCategory>> formCategoriesProvider;
// The current site's 20 latest records and drafts.
extern const FutureProvider<QList<FormEntry>> recentFormEntriesProvider;
extern const FutureProvider<QList<FormEntry>> openDraftsProvider;
extern const FutureProvider<QSet<QString>> formIdsWithDraftProvider;
extern const FutureProviderFamily<std::optional<FormEntry>, QString> entryByIdProvider;
// The filed records that link to a record, from the day before it on.
extern const FutureProviderFamily<QList<FormEntry>, QString> correctiveActionsForProvider;

}  // namespace brelvo
