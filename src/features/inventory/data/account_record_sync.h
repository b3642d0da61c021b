#pragma once

// The cached repository of an account-wide record kind (stock items, suppliers): the device's
// store first, saves through the change queue, and a refresh from the cloud that replaces the
// account's copy and keeps the local changes still waiting.

#include "base/async/task_scope.h"
#include "base/clock_provider.h"
#include "core/sync/record_sync.h"
#include "features/inventory/data/account_records_store.h"
#include "features/inventory/data/inventory_keys.h"
#include "features/inventory/data/inventory_log.h"
#include "features/inventory/data/update_counter.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

#include <QList>

#include <QCoro/QCoroTask>

namespace brelvo {

template <typename T>
class AccountRecordSync : public RecordSync<T> {
public:
    // `kind` names the records in the log ("stock items").
    AccountRecordSync(ProviderContainer& container, AccountRecordStore<T>& local,
                      const NotifierProvider<StockUpdateCounter>& counter, const char* kind)
        : RecordSync<T>(container),
          m_local(local),
          m_counter(counter),
          m_kind(kind),
          m_tasks([kind](std::exception_ptr failure) { reportInterfaceError(failure, kind); })
    {
    }

    AfterCommit applyCreate(const QJsonObject& data) override
    {
        return thenBump(this->container(), m_counter, RecordSync<T>::applyCreate(data));
    }
    AfterCommit applyUpdate(const QJsonObject& data) override
    {
        return thenBump(this->container(), m_counter, RecordSync<T>::applyUpdate(data));
    }

    // The account's records replaced by the cloud's, local changes still pending kept. One at a
    // time (a second call returns at once); failures are logged, never passed on.
    QCoro::Task<void> refresh()
    {
        if (m_refreshing)
            co_return;
        m_refreshing = true;
        const CancellationToken alive = m_tasks.token();
        ProviderContainer& owner = this->container();
        bool replaced = false;
        try {
            const QString accountId = requireAccountId(owner);
            const QDateTime start = owner.read(clockProvider).now();
            const QList<T> fetched = co_await fetchRemote();
            if (alive.isCancelled())
                co_return;
            replaceAll(accountId, fetched, start);
            replaced = true;
        } catch (...) {
            // A read aborted because this repository went is no failure, and `this` is gone.
            if (!alive.isCancelled())
                qCInfo(inventoryLog).noquote() << m_kind << "refresh failed:"
                                               << ErrorLogger::errorText(std::current_exception());
        }
        if (alive.isCancelled())
            co_return;
        m_refreshing = false;
        // Last: what hears of it may replace this repository.
        if (replaced)
            bump();
    }
    bool refreshing() const { return m_refreshing; }

protected:
    void putLocal(const T& record) override { m_local.upsert(requireAccountId(this->container()), record); }
    // Every record of the current account in the cloud table.
    virtual QCoro::Task<QList<T>> fetchRemote() = 0;

    // The cloud's list over the account's copy, what was put locally since `since` and the
    // queue's pending changes put back, in one transaction.
    void replaceAll(const QString& accountId, const QList<T>& fetched, const QDateTime& since)
    {
        this->replaceLocalCopy(m_local.database(), [&] { m_local.setAll(accountId, fetched); }, since);
    }
    void bump() { this->container().read(m_counter.notifier()).bump(); }
    CancellationToken aliveToken() const { return m_tasks.token(); }

    AccountRecordStore<T>& m_local;

private:
    const NotifierProvider<StockUpdateCounter>& m_counter;
    const char* m_kind;
    bool m_refreshing = false;
    TaskScope m_tasks;  // last: its token says whether the repository may still be touched
};

}  // namespace brelvo
