/*
 * Saves staff clock records through the device's sync repository and supplies the lists that
 * readers watch. A save runs as a background task; success invalidates the member's undated list,
 * so it is built again from the device copy, while failure is logged and announced with a retry.
 * An undated list answers from that copy and starts a refresh, which invalidates the list again
 * only if the copy has come to differ from what was shown. Lists with dates, and those for all
 * staff, go straight to the remote repository.
 */
#include "features/settings/services/staff_clock_service.h"

#include "core/app_tasks.h"
#include "core/session/current_session.h"
#include "core/connectivity/offline_error.h"
#include "exceptions/app_exception.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/data/staff_time_sync_repository.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <exception>

namespace brelvo {

namespace {

// Gives both lists a form that can be compared by content; order counts, so the same records in
// another order are a difference.
QList<QJsonObject> mapsOf(const QList<StaffTime>& times)
{
    QList<QJsonObject> maps;
    for (const StaffTime& time : times)
        maps.append(time.toMap());
    return maps;
}

// The copy is the value; the cloud's copy only rebuilds the build that asked, when it differs.
// The remote is a copy: the container's may be gone by the time the answer comes.
QCoro::Task<void> refreshStaffTimes(ProviderContainer& container, StaffRemoteRepository remote, QString siteId,
                                    StaffTimeRange range, QList<StaffTime> shown, CancellationToken alive)
{
    try {
        QList<StaffTime> fetched = co_await remote.fetchStaffTimeList(range.staffId, std::nullopt, std::nullopt, alive);
        if (!alive)
            co_return;
        StaffTimeSyncRepository& local = container.read(staffTimeSyncRepositoryProvider);
        co_await local.cache(siteId, range.staffId, fetched);
        // Compares what the repository now holds, not the raw answer, because a rebuilt list reads
        // from there too. The rebuild starts another refresh, and the cycle ends once copy and
        // shown list match.
        const QList<StaffTime> now = local.read(siteId, range.staffId).value_or(fetched);
        if (alive && mapsOf(now) != mapsOf(shown))
            container.invalidate(staffTimeListFutureProvider(range));
    } catch (...) {
    }
}

}  // namespace

StaffClockService::StaffClockService(ProviderContainer& container)
    : m_container(container), m_tasks(logFailureTo(lcSettings(), "StaffClockService"))
{
}

void StaffClockService::record(StaffTime time, QString action)
{
    m_tasks.start(run(std::move(time), std::move(action)));
}

QCoro::Task<void> StaffClockService::run(StaffTime time, QString action)
{
    // Taken before the first suspension, since the service may be gone when the coroutine resumes;
    // after each wait the token is checked before any member is touched.
    const CancellationToken alive = m_tasks.token();
    std::exception_ptr failure;
    try {
        const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
        if (!siteId)
            throw AppException(QStringLiteral("No shop open"));
        co_await m_container.read(staffTimeSyncRepositoryProvider).record(time, *siteId);
        if (!alive)
            co_return;
        // The key has no dates, so lists already built for a dated range are not rebuilt by this.
        m_container.invalidate(staffTimeListFutureProvider(StaffTimeRange{time.staffId}));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    m_container.read(debugLoggerProvider)
        .log(QStringLiteral("StaffClock"), action + QStringLiteral(" failed"),
             QJsonObject{{"staffId", time.staffId}, {"error", ErrorLogger::errorText(failure)}});
    const SnackBarAnnouncer& announce = m_container.read(snackBarAnnouncerProvider);
    announce(action + QStringLiteral(" did not save. Nothing was recorded."), QStringLiteral("Retry"),
             [this, time, action] { record(time, action); });
}

QCoro::Task<QList<StaffTime>> staffTimeList(Ref& ref, const StaffTimeRange& range)
{
    ProviderContainer& container = ref.container();
    // A read still out when the list is read again or goes is aborted, not left waiting.
    const CancellationToken current = ref.cancellationToken();
    // One date is enough: a range with only `fromDate` set skips the device copy and does not
    // depend on the current site.
    if (range.fromDate || range.toDate)
        co_return co_await container.read(staffRemoteRepositoryProvider)
            .fetchStaffTimeList(range.staffId, range.fromDate, range.toDate, current);
    // Watched, not just read, so a change of site builds the list again.
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId)
        co_return QList<StaffTime>{};
    StaffTimeSyncRepository& local = container.read(staffTimeSyncRepositoryProvider);
    const std::optional<QList<StaffTime>> copy = local.read(*siteId, range.staffId);
    // Only a missing copy waits for the network; a stored empty list counts as a copy and is
    // returned at once.
    if (!copy) {
        try {
            QList<StaffTime> fetched =
                co_await container.read(staffTimeRefreshRemoteProvider).fetchStaffTimeList(range.staffId, std::nullopt,
                                                                                            std::nullopt, current);
            co_await local.cache(*siteId, range.staffId, fetched);
            co_return local.read(*siteId, range.staffId).value_or(fetched);
        } catch (...) {
            // Offline with no copy yields an empty list; other failures reach the reader.
            if (isOfflineError(std::current_exception()))
                co_return QList<StaffTime>{};
            throw;
        }
    }
    // Runs in the application's tasks because this coroutine returns without waiting for it.
    ref.read(appTasksProvider)
        .start(refreshStaffTimes(container, container.read(staffTimeRefreshRemoteProvider), *siteId, range, *copy,
                                 ref.cancellationToken()));
    co_return *copy;
}

QCoro::Task<QList<QList<StaffTime>>> staffAllTimeList(Ref& ref, const StaffTimePeriod& period)
{
    co_return co_await ref.container().read(staffRemoteRepositoryProvider).fetchAllStaffTimeList(
        period.fromDate, period.toDate, ref.cancellationToken());
}

}  // namespace brelvo
