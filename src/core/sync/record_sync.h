#pragma once

// The common base of repositories whose records are saved and sent whole: a save becomes a
// queued change, a queued change is stored in the local cache, and local changes made while a
// refresh from the cloud runs are put back over the older cloud copy.

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/sync/sync_coordinator.h"
#include "core/sync/sync_repository.h"

#include <QDateTime>
#include <QSet>

#include <deque>
#include <functional>
#include <stdexcept>

namespace brelvo {

class UnsupportedOperationException : public AppException {
public:
    using AppException::AppException;
};

template <typename T>
class RecordSync : public SyncRepository {
public:
    static inline const QString sendKey = QStringLiteral("_send");
    static constexpr std::chrono::minutes remembered{10};

    explicit RecordSync(ProviderContainer& container) : m_container(container) {}

    // Queues the record; `extra` travels with the change for the sender alone.
    QCoro::Task<void> save(T record, bool creating = false, QJsonObject extra = {})
    {
        QJsonObject data = encode(record);
        if (!extra.isEmpty())
            data.insert(sendKey, extra);
        const QString id = idOf(record);
        const QString type = entityType();
        const QString operation = creating ? QStringLiteral("create") : QStringLiteral("update");
        SyncCoordinator& queue = coordinator();
        co_await queue.recordChange(std::move(data), type, operation, id);
    }

    AfterCommit applyCreate(const QJsonObject& data) override { return applyRecord(data); }
    AfterCommit applyUpdate(const QJsonObject& data) override { return applyRecord(data); }
    AfterCommit applyDelete(const QJsonObject&) override
    {
        throw UnsupportedOperationException(entityType() + QStringLiteral(" is not deleted through the queue"));
    }

    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override
    {
        const T record = decode(withoutSend(event.data));
        const QJsonObject extra = event.data.value(sendKey).toObject();
        co_await send(record, std::move(event), extra, std::move(cancel));
    }

    QSet<QString> pendingIds(const QString& siteId)
    {
        QSet<QString> ids;
        for (const SyncEvent& event : log().getPending(siteId, entityType()))
            if (event.recordId)
                ids.insert(*event.recordId);
        return ids;
    }

    // Stores again every remembered record of the current site applied at or after `since`.
    void putBackSince(const QDateTime& since)
    {
        const auto siteId = m_container.read(currentSiteIdProvider);
        const auto copy = m_applied;
        for (const Applied& applied : copy)
            if (applied.siteId == siteId && applied.at >= since)
                putLocal(applied.record);
    }

    // One transaction: `replace` writes the cloud's copy over the local one, then what was put
    // locally since `since` and the queue's unsent changes of the current site go back over it,
    // so a refresh never loses a local change. What follows the commit runs after it.
    void replaceLocalCopy(DocumentDatabase& database, const std::function<void()>& replace, const QDateTime& since)
    {
        QList<AfterCommit> reapplied;
        const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
        database.transaction([&] {
            replace();
            putBackSince(since);
            if (!siteId)
                return;
            for (const SyncEvent& event : log().getPending(*siteId, entityType()))
                reapplied.append(applyRecord(event.data));
        });
        for (const AfterCommit& after : reapplied)
            if (after)
                after();
    }

    // Whether a newer unsent change of the same record follows this one in the log.
    bool hasLaterChange(const SyncEvent& event)
    {
        const auto key = event.recordKey();
        if (key && event.storeKey)
            return log().hasChangeAfter(*key, *event.storeKey);
        bool met = false;
        for (const SyncEvent& other : log().getPending()) {
            if (met && key && other.recordKey() == key)
                return true;
            if (other.id == event.id)
                met = true;
        }
        return false;
    }

protected:
    virtual QString entityType() const = 0;
    virtual QString idOf(const T& record) const = 0;
    virtual QJsonObject encode(const T& record) const = 0;
    virtual T decode(const QJsonObject& data) const = 0;
    // Stores the record in the local cache; runs inside the change's transaction, so it writes
    // the local database synchronously.
    virtual void putLocal(const T& record) = 0;
    virtual QCoro::Task<void> send(T record, SyncEvent event, QJsonObject extra, CancellationToken cancel) = 0;

    SyncCoordinator& coordinator() const { return m_container.read(syncCoordinatorProvider); }
    LocalEventLog& log() const { return m_container.read(localEventLogProvider); }
    ProviderContainer& container() const { return m_container; }

private:
    struct Applied {
        QDateTime at;
        T record;
        std::optional<QString> siteId;
    };

    static QJsonObject withoutSend(QJsonObject data)
    {
        data.remove(sendKey);
        return data;
    }

    AfterCommit applyRecord(const QJsonObject& data)
    {
        T record = decode(withoutSend(data));
        putLocal(record);
        // Remembered only once the write has committed.
        return [this, record = std::move(record)] {
            const QDateTime now = m_container.read(clockProvider).now();
            const QDateTime oldest = now.addSecs(-std::chrono::seconds(remembered).count());
            std::erase_if(m_applied, [&oldest](const Applied& applied) { return applied.at < oldest; });
            m_applied.push_back(Applied{now, record, m_container.read(currentSiteIdProvider)});
        };
    }

    ProviderContainer& m_container;
    std::deque<Applied> m_applied;
};

}  // namespace brelvo
