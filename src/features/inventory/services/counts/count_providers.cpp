/*
 * Builds the stocktake repositories and runs the asynchronous reads behind the stocktake lists.
 * Each read watches the update counter, so a local write or discard makes it run again, and then
 * goes through the combined repository.
 */
#include "features/inventory/services/counts/count_providers.h"

#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"

namespace brelvo {

std::unique_ptr<CountSessionsRemoteRepository> makeCountSessionsRemoteRepository(Ref& ref)
{
    // The value is not used: watching it is what has the repository made again when the site
    // changes.
    ref.watch(currentSiteIdProvider);
    return std::make_unique<CountSessionsRemoteRepository>(ref.read(dynamoServiceProvider));
}

std::unique_ptr<CountSessionsRepository> makeCountSessionsRepository(Ref& ref)
{
    return std::make_unique<CountSessionsRepository>(ref.container(), ref.watch(countSessionsLocalRepositoryProvider),
                                                     ref.watch(countSessionsRemoteRepositoryProvider));
}

QCoro::Task<QList<CountSession>> recentCountSessions(Ref& ref)
{
    ref.watch(currentSiteIdProvider);
    ref.watch(countSessionsUpdateNotifierProvider);
    CountSessionsRepository& sessions = ref.watch(countSessionsRepositoryProvider);
    co_return co_await sessions.recent();
}

QCoro::Task<QList<CountSession>> openCountSessions(Ref& ref)
{
    ref.watch(currentSiteIdProvider);
    ref.watch(countSessionsUpdateNotifierProvider);
    CountSessionsRepository& sessions = ref.watch(countSessionsRepositoryProvider);
    co_return co_await sessions.open();
}

QCoro::Task<std::optional<CountSession>> countSessionById(Ref& ref, const QString& id)
{
    // The site is not watched here directly; a site change arrives through the repository, which
    // watches the cloud one.
    ref.watch(countSessionsUpdateNotifierProvider);
    CountSessionsRepository& sessions = ref.watch(countSessionsRepositoryProvider);
    co_return co_await sessions.fetchOne(id);
}

}  // namespace brelvo
