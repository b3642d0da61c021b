#pragma once

// Where the stocktakes live in the container: the device's store (bound at start-up), the cloud
// repository made again per site, the repository and the queue's side of them, the counter every
// reader watches, the lists the screens read and the variance service.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "features/inventory/data/count_session_sync.h"
#include "features/inventory/data/count_sessions_local_repository.h"
#include "features/inventory/data/count_sessions_remote_repository.h"
#include "features/inventory/data/count_sessions_repository.h"
#include "features/inventory/data/update_counter.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// Up by one after each local write or discard of a stocktake.
inline const NotifierProvider<StockUpdateCounter> countSessionsUpdateNotifierProvider;

inline const Provider<CountSessionsLocalRepository> countSessionsLocalRepositoryProvider{
    MustOverride{"CountSessionsLocalRepository must be created at start-up"}};

std::unique_ptr<CountSessionsRemoteRepository> makeCountSessionsRemoteRepository(Ref& ref);
inline const Provider<CountSessionsRemoteRepository> countSessionsRemoteRepositoryProvider{
    &makeCountSessionsRemoteRepository};
std::unique_ptr<CountSessionsRepository> makeCountSessionsRepository(Ref& ref);
inline const Provider<CountSessionsRepository> countSessionsRepositoryProvider{&makeCountSessionsRepository};
// For the life of the container: it remembers what it applied locally.
inline const Provider<CountSessionSync> countSessionSyncProvider{
    [](Ref& ref) { return std::make_unique<CountSessionSync>(ref.container()); }};

QCoro::Task<QList<CountSession>> recentCountSessions(Ref& ref);
inline const FutureProvider<QList<CountSession>> recentCountSessionsFutureProvider{AutoDispose,
                                                                                   &recentCountSessions};
QCoro::Task<QList<CountSession>> openCountSessions(Ref& ref);
inline const FutureProvider<QList<CountSession>> openCountSessionsFutureProvider{AutoDispose, &openCountSessions};
QCoro::Task<std::optional<CountSession>> countSessionById(Ref& ref, const QString& id);
inline const FutureProviderFamily<std::optional<CountSession>, QString> countSessionFutureProvider{
    AutoDispose, &countSessionById};

}  // namespace brelvo
