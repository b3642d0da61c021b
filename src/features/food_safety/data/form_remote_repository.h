#pragma once

// The cloud side of the food-safety forms: a site's form definitions, categories, site rules,
// first-run seed marker, filed records and shared drafts, as items under "SITE#" + site id.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "core/clients/cloud_table.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/site_rules.h"
#include "utils/dynamo_service.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace brelvo {

// A form save refused because the stored form is no longer the version its saver read; nothing
// was written. `stored` is the form as it now stands.
class FormChangedElsewhereException : public AppException {
public:
    explicit FormChangedElsewhereException(FoodSafetyForm stored);
    FoodSafetyForm stored;
};

// Hears of a stored form that could not be read: its sort key ("?" without one) and the error.
using UnreadableFormCallback = std::function<void(const QString& sortKey, const std::exception& error)>;

class FormRemoteRepository {
public:
    static constexpr qint64 entryTtlSeconds = 126230400;   // 1,461 days
    static constexpr qint64 draftTtlSeconds = 1209600;     // 14 days
    static inline const QString seedVersion = QStringLiteral("v8");
    // A stored record changed by another device between our read and our write is read again,
    // at most this many times.
    static constexpr int pushAttempts = 3;

    // Local times of stored items read in the clock's zone.
    FormRemoteRepository(DynamoService table, const Clock& clock) : m_table(std::move(table)), m_clock(clock) {}

    static QString partitionKey(const QString& siteId) { return QStringLiteral("SITE#") + siteId; }
    // "FORM_ENTRY#" + the UTC digits of the time the record covers + "#" + its id.
    static QString entrySortKey(const FormEntry& entry);
    static QString draftSortKey(const FormEntry& entry);
    static QPair<QString, QString> entryKeyRange(const QDateTime& from, const std::optional<QDateTime>& to);
    static qint64 entryTtlEpochSeconds(const FormEntry& entry);
    static qint64 draftTtlEpochSeconds(const FormEntry& entry);

    // A template (no site) is not written. Put as it stands: for seeding and upgrades that write
    // what they just read.
    QCoro::Task<void> saveForm(FoodSafetyForm form);
    // Written only over the stored form whose "updatedAt" reads as `read` (none stored: a form
    // not written yet). A stored form that already holds this one's content, its times aside (a
    // save whose answer was lost, pressed again), counts as written. Otherwise
    // FormChangedElsewhereException with the stored form.
    QCoro::Task<void> saveFormOver(FoodSafetyForm form, QDateTime read);
    // Only "isActive" and "updatedAt" of a stored form; none stored: nothing.
    QCoro::Task<void> setFormActive(QString siteId, QString formId, bool active, QDateTime updatedAt);
    // The active forms in key order; one that cannot be read is skipped, and told to `onUnreadable`.
    QCoro::Task<QList<FoodSafetyForm>> getFormsForSite(QString siteId, UnreadableFormCallback onUnreadable = {});
    // Every readable form, active or not: what a template was already copied into.
    QCoro::Task<QList<FoodSafetyForm>> getEveryFormForSite(QString siteId);
    // Stops at `cancel` (a preview whose screen went).
    QCoro::Task<std::optional<FoodSafetyForm>> getFormForSite(QString siteId, QString formId,
                                                              CancellationToken cancel = {});

    QCoro::Task<void> pushCategory(QString siteId, FormCategory category);
    QCoro::Task<QList<FormCategory>> fetchCategories(QString siteId);
    QCoro::Task<void> deleteCategory(QString siteId, QString categoryId);

    // Writes only over the stored copy whose version is `storedVersion` (0: none stored, and an
    // item saved without a version counts as 1), so a save never replaces one made meanwhile
    // elsewhere; a refusal is the table's ConditionalCheckFailed.
    QCoro::Task<void> pushSiteRules(QString siteId, SiteRules rules, int storedVersion);
    // None only when the site has no rules item; an unreachable table or an unreadable item
    // raises, so a caller never takes a failed read for a site without rules.
    QCoro::Task<std::optional<SiteRules>> fetchSiteRules(QString siteId);
    QCoro::Task<void> pushSeedVersion(QString siteId);
    // None only when the marker item or its "seedVersion" is absent; any failure raises.
    QCoro::Task<std::optional<QString>> fetchSeedVersion(QString siteId);

    // Writes the filed record under its key. The write holds only while the stored record has
    // the amendments it was built on (none stored: no record), so a copy never replaces another
    // device's correction: a refused write reads the stored record again and keeps the
    // amendments of both. Sending the same record again writes the same item.
    QCoro::Task<void> pushEntry(QString siteId, FormEntry entry);
    QCoro::Task<void> deleteEntry(QString siteId, FormEntry entry);
    QCoro::Task<QList<FormEntry>> getEntriesForSite(QString siteId, QDateTime from, std::optional<QDateTime> to = std::nullopt);
    QCoro::Task<QList<FormEntry>> getEntriesForForm(QString siteId, QString formId, QDateTime from,
                                                    std::optional<QDateTime> to = std::nullopt);
    // Per form, the latest local time a complete record covers, among records from `since` on.
    QCoro::Task<QHash<QString, QDateTime>> lastFiledByFormSince(QString siteId, QDateTime since);

    QCoro::Task<void> pushDraft(QString siteId, FormEntry entry);
    QCoro::Task<void> deleteDraft(QString siteId, FormEntry entry);
    // Most recently saved first.
    QCoro::Task<QList<FormEntry>> getDraftsForSite(QString siteId);

    // The record both devices' writes add up to: the amendments of both, oldest first, and the
    // answers of `ours` with the other device's later corrections applied over them.
    static FormEntry mergedWithStored(const FormEntry& stored, const FormEntry& ours);
    // Two devices filed one draft: `ours`, filed by another hand or at another moment than the
    // stored record, is kept as an amendment of it ("Filed again on another device"), never
    // written over it; sent again (its answers' files patched in) it changes only what it amended.
    static bool isAnotherFiling(const FormEntry& stored, const FormEntry& ours);
    static FormEntry keptAsAmendment(const FormEntry& stored, const FormEntry& ours);
    static inline const QString filedAgainReason = QStringLiteral("Filed again on another device");

private:
    QCoro::Task<std::optional<QJsonObject>> readOnce(const QString& pk, const QString& sk,
                                                     CancellationToken cancel = {});
    QJsonObject entryItem(const QString& siteId, const FormEntry& entry) const;
    QCoro::Task<QList<FoodSafetyForm>> readForms(QString siteId, UnreadableFormCallback onUnreadable, bool activeOnly);

    DynamoService m_table;
    const Clock& m_clock;
    // Its token says whether the repository is still there when a push's read comes back.
    TaskScope m_tasks{[](std::exception_ptr) {}};
};

std::unique_ptr<FormRemoteRepository> makeFormRemoteRepository(Ref& ref);
inline const Provider<FormRemoteRepository> formRemoteRepositoryProvider{&makeFormRemoteRepository};

}  // namespace brelvo
