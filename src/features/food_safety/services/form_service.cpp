#include "features/food_safety/services/form_service.h"

#include "base/clock_provider.h"
#include "features/food_safety/data/form_entry_local_repository.h"
#include "features/food_safety/data/form_entry_sync_repository.h"
#include "features/food_safety/data/form_remote_repository.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QFile>
#include <QJsonArray>

namespace brelvo {

namespace {

QJsonValue withoutDevicePath(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject media = value.toObject();
        if (media.contains(mediaKeys::localPath))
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

bool holdsPendingMedia(const QJsonObject& values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        for (const QJsonObject& item : MediaRef::itemsIn(it.value()))
            if (isPendingMedia(item))
                return true;
    return false;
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

}  // namespace

FormService::FormService(ProviderContainer& container)
    : m_container(container), m_tasks([](std::exception_ptr failure) {
          qCWarning(lcFoodSafety).noquote() << ErrorLogger::errorText(failure);
      })
{
}

FormEntry FormService::cloudCopy(const FormEntry& entry, const QDateTime& now)
{
    QJsonObject values;
    for (auto it = entry.fieldValues.begin(); it != entry.fieldValues.end(); ++it)
        values.insert(it.key(), withoutDevicePath(it.value()));
    return entry.copyWith(
        {.fieldValues = values, .syncStatus = SyncStatus::synced, .syncedAt = entry.syncedAt.value_or(now)});
}

void FormService::dropDeviceCopyIfUnchanged(const FormEntry& sent)
{
    FormEntryLocalRepository& local = m_container.read(formEntryLocalRepositoryProvider);
    const std::optional<FormEntry> now = local.getEntry(sent.id);
    if (now && *now == sent)
        local.deleteEntry(sent.id);
}

QCoro::Task<void> FormService::pushQueuedEntry(FormEntry entry, bool waitForMedia, CancellationToken cancel)
{
    FormRemoteRepository& remote = m_container.read(formRemoteRepositoryProvider);
    const QDateTime now = m_container.read(clockProvider).now();
    try {
        co_await remote.pushEntry(entry.siteId, cloudCopy(entry, now));
        co_await remote.deleteDraft(entry.siteId, entry);
    } catch (...) {
        // Sent again by the queue; an abandoned send changed nothing.
        if (!cancel.isCancelled())
            m_container.read(formEntryLocalRepositoryProvider).markSyncFailed(entry.id);
        throw;
    }
    if (cancel.isCancelled())
        co_return;
    if (!holdsPendingMedia(entry.fieldValues)) {
        dropDeviceCopyIfUnchanged(entry);
        co_return;
    }
    if (waitForMedia) {
        co_await uploadMediaAndPatch(std::move(entry), std::move(cancel));
        co_return;
    }
    m_tasks.start([this, entry]() -> QCoro::Task<void> {
        try {
            co_await uploadMediaAndPatch(entry, m_tasks.token());
            co_return;
        } catch (...) {
            qCInfo(lcFoodSafety).noquote() << QStringLiteral("media of %1 not uploaded: %2")
                                                  .arg(entry.id, ErrorLogger::errorText(std::current_exception()));
        }
        if (!m_tasks.isCancelled())
            co_await m_container.read(formEntrySyncRepositoryProvider).queueMediaRetry(entry);
    });
}

QCoro::Task<void> FormService::uploadMediaAndPatch(FormEntry entry, CancellationToken cancel)
{
    FoodSafetyMediaService& media = m_container.read(foodSafetyMediaServiceProvider);
    const QJsonObject patched = co_await media.uploadPendingMedia(entry.id, entry.fieldValues);
    if (cancel.isCancelled())
        co_return;
    const QStringList uploaded = uploadedFiles(entry.fieldValues, patched);
    FormEntryLocalRepository& local = m_container.read(formEntryLocalRepositoryProvider);
    const FormEntry withKeys = entry.copyWith({.fieldValues = patched});
    // The keys are kept on the device before any file goes, so a crash never loses a photo. A
    // copy saved meanwhile keeps the files for its own send.
    const std::optional<FormEntry> current = local.getEntry(entry.id);
    const bool kept = current && *current == entry;
    if (kept)
        local.saveEntry(withKeys);
    FormRemoteRepository& remote = m_container.read(formRemoteRepositoryProvider);
    co_await remote.pushEntry(entry.siteId, cloudCopy(withKeys, m_container.read(clockProvider).now()));
    if (cancel.isCancelled())
        co_return;
    if (kept)
        for (const QString& file : uploaded)
            QFile::remove(file);
    if (holdsPendingMedia(patched))
        throw AppException(QStringLiteral("Some photos or files of this record could not be uploaded yet"));
    if (kept)
        dropDeviceCopyIfUnchanged(withKeys);
}

std::unique_ptr<FormService> makeFormService(Ref& ref)
{
    return std::make_unique<FormService>(ref.container());
}

}  // namespace brelvo
