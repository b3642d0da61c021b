#pragma once

#include "base/async/serial_queue.h"
#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "exceptions/app_exception.h"
#include "features/inventory/data/count_sessions_local_repository.h"
#include "features/inventory/data/count_sessions_remote_repository.h"
#include "features/inventory/model/count_session.h"

#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <type_traits>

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
class CountSessionsRepository {
public:
    CountSessionsRepository(ProviderContainer& container, CountSessionsLocalRepository& local,
                            CountSessionsRemoteRepository& remote);

    // A new open stocktake of the current site ("No active site"), queued as a create.
    QCoro::Task<CountSession> start(CountScope scope, std::optional<QString> name);
    // Queued as an update; the send drops `removedItemIds` from the cloud's copy too. Saves of one
    // stocktake run one after another, in the order they were asked for.
    QCoro::Task<CountSession> save(CountSession session, QSet<QString> removedItemIds = {});
    // Runs `work` (a callable giving a task) in the stocktake's turn, between its saves.
    template <typename F>
    auto exclusive(const QString& id, F work)
    {
        return runIn(queueFor(id), std::move(work));
    }
    // Whether a save of the stocktake runs or waits.
    bool savesRunning(const QString& id) const;
    // Discards an unfinished stocktake: the cloud's copy first, then its queued changes and the
    // local one. "A finished stocktake cannot be discarded", nor one whose finishing stopped after
    // some of its counts were recorded; a failed cloud call changes nothing.
    QCoro::Task<void> discard(CountSession session);
    // The device's copy, else the cloud's (not stored); none when neither can be read.
    QCoro::Task<std::optional<CountSession>> fetchOne(QString id);
    // The cloud's latest with the device's laid over where they still have changes to send or the
    // cloud lacks them; offline, the device's. The latest started first.
    QCoro::Task<QList<CountSession>> recent();
    // The device's unfinished stocktakes, the latest started first.
    QCoro::Task<QList<CountSession>> open();
    // Sends again the site's records an earlier version left marked "pendingRemote"; how many.
    QCoro::Task<int> queueLeftovers();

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

private:
    std::shared_ptr<SerialQueue> queueFor(const QString& id);
    // The queue is held by the work, so it outlives a repository made anew meanwhile.
    template <typename F>
    static auto runIn(std::shared_ptr<SerialQueue> queue, F work) -> std::invoke_result_t<F&>
    {
        co_return co_await queue->run(std::move(work));
    }

    ProviderContainer& m_container;
    CountSessionsLocalRepository& m_local;
    CountSessionsRemoteRepository& m_remote;
    std::map<QString, std::shared_ptr<SerialQueue>> m_saves;
    TaskScope m_tasks;  // last: its token says whether the repository may still be touched
};

}  // namespace brelvo
