#pragma once

#include "base/di/provider_container.h"
#include "exceptions/app_exception.h"
#include "features/inventory/data/count_session_sync.h"
#include "features/inventory/data/count_sessions_local_repository.h"
#include "features/inventory/data/count_sessions_remote_repository.h"
#include "features/inventory/data/draft_records.h"
#include "features/inventory/model/count_session.h"

#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// A stocktake that may not be discarded: it was finished.
class CountDiscardException : public AppException {
public:
    using AppException::AppException;
};

// An unfinished stocktake whose finishing stopped after some of its counts were recorded.
class CountAlreadyMovedException : public CountDiscardException {
public:
    CountAlreadyMovedException()
        : CountDiscardException(QStringLiteral("Some of this stocktake's counts are already on your stock, so it "
                                               "cannot be discarded. Finish it instead."))
    {
    }
};

// The shop's stocktakes, offline first: the device's store, every change queued whole as a
// "countSession" change, merged line by line with the cloud's copy when sent. There is no refresh
// into the device's store: other devices' stocktakes are seen through `recent` and `fetchOne`.
// Discarding is the one call that needs the cloud at once.
class CountSessionsRepository
    : public DraftRecordsRepository<CountSession, CountSessionsLocalRepository, CountSessionsRemoteRepository,
                                    CountSessionSync, &CountSession::isFinished> {
public:
    CountSessionsRepository(ProviderContainer& container, CountSessionsLocalRepository& local,
                            CountSessionsRemoteRepository& remote);

    // A new open stocktake of the current site ("No active site"), queued as a create.
    QCoro::Task<CountSession> start(CountScope scope, std::optional<QString> name);
    // Queued as an update; the send drops `removedItemIds` from the cloud's copy too. Saves of one
    // stocktake run one after another, in the order they were asked for.
    QCoro::Task<CountSession> save(CountSession session, QSet<QString> removedItemIds = {});
    // Discards an unfinished stocktake: the cloud's copy first, then its queued changes and the
    // local one. "A finished stocktake cannot be discarded", nor one whose finishing stopped after
    // some of its counts were recorded; a failed cloud call changes nothing.
    QCoro::Task<void> discard(CountSession session);

    // For each item the line counted later wins, the local one on equal times; items only one
    // side counted stay, except those in `removedItemIds`, which the cloud's side loses. Every
    // other field is the local stocktake's.
    static CountSession mergeLines(const CountSession& local, const std::optional<CountSession>& remote,
                                   const QSet<QString>& removedItemIds);
    // What a send puts: the merged lines, and the further of the two statuses (open, review,
    // posted, voided), with the finishing times of the side that has them, the cloud's first, and
    // the count movements of both. A device holding a stale open copy never takes a finished
    // stocktake back to open.
    static CountSession mergeForSend(const CountSession& local, const std::optional<CountSession>& remote,
                                     const QSet<QString>& removedItemIds);
};

}  // namespace brelvo
