#pragma once

// What the shop's drafts share, a delivery being received and a stocktake being counted: each is
// kept on the device first (`SiteRecordStore`), every change queued whole and sent later, its
// saves run one after another, and its lists lay the cloud's copies under the device's ones that
// still wait to be sent. Each kind adds its own start, save and discard.

#include "base/async/serial_queue.h"
#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "base/async/cancellation_token.h"
#include "utils/dynamo_service.h"
#include "core/session/current_session.h"
#include "features/inventory/data/site_record_store.h"
#include "utils/dynamo_attributes.h"
#include "utils/error_handlers.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>

namespace brelvo {

// A site's drafts of one kind in the cloud table: "SITE#" + site id, the kind's prefix + id, the
// draft's map form beside the keys. Ids start with their creation stamp, so the sort keys order a
// site's drafts by when they were started.
template <typename Record>
class DraftRecordsRemote {
public:
    static constexpr int recentCount = 30;

    static QString pk(const QString& siteId) { return QStringLiteral("SITE#") + siteId; }
    static Record fromDdb(const QJsonObject& item)
    {
        QJsonObject json = ddbToJson(item);
        json.remove("pk");
        json.remove("sk");
        return Record::fromJson(json);
    }

    // The latest started, at most `recentCount`.
    QCoro::Task<QList<Record>> fetchRecent(QString siteId)
    {
        QList<Record> records = co_await fetched(std::move(siteId), {.desc = true});
        co_return records.mid(0, recentCount);
    }
    // Read consistently: a draft just sent from this device is there.
    QCoro::Task<std::optional<Record>> fetchOne(QString siteId, QString id)
    {
        DynamoService table = m_table;
        const std::optional<QJsonObject> row = co_await table.fetchItem(pk(siteId), m_prefix + id, true);
        if (!row)
            co_return std::nullopt;
        co_return fromDdb(*row);
    }

protected:
    DraftRecordsRemote(DynamoService table, QString prefix) : m_table(std::move(table)), m_prefix(std::move(prefix)) {}

    QCoro::Task<QList<Record>> fetched(QString siteId, FetchListOptions options)
    {
        DynamoService table = m_table;
        const QList<QJsonObject> rows = co_await table.fetchList(pk(siteId), m_prefix, std::move(options));
        QList<Record> records;
        records.reserve(rows.size());
        for (const QJsonObject& row : rows)
            records.append(fromDdb(row));
        co_return records;
    }
    // The draft's whole item, its keys with its map form.
    static QJsonObject itemOf(const Record& record)
    {
        QJsonObject row = jsonToDdb(record.toJson());
        row.insert("pk", QJsonObject{{"S", pk(record.siteId)}});
        row.insert("sk", QJsonObject{{"S", record.sk()}});
        return row;
    }

    DynamoService m_table;
    QString m_prefix;
};

// The drafts of one kind, offline first. `Sync` is the kind's side of the change queue (a
// `RecordSync` with `save` and `pendingIds`); `finished` tells a draft that is done.
template <typename Record, typename Local, typename Remote, typename Sync, bool (Record::*finished)() const>
class DraftRecordsRepository {
public:
    // Runs `work` (a callable giving a task) in the draft's turn, between its saves.
    template <typename F>
    auto exclusive(const QString& id, F work)
    {
        return runIn(queueFor(id), std::move(work));
    }
    // Whether a save of the draft runs or waits.
    bool savesRunning(const QString& id) const
    {
        const auto found = m_saves.find(id);
        return found != m_saves.end() && (found->second->isBusy() || found->second->waiting() > 0);
    }
    // The device's copy, else the cloud's (not stored); none when neither can be read.
    QCoro::Task<std::optional<Record>> fetchOne(QString id)
    {
        if (std::optional<Record> local = m_local.fetchOne(id))
            co_return local;
        const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
        if (!siteId)
            co_return std::nullopt;
        try {
            co_return co_await m_remote.fetchOne(*siteId, id);
        } catch (...) {
            co_return std::nullopt;
        }
    }
    // The cloud's latest with the device's laid over where they still have changes to send or the
    // cloud lacks them; offline, the device's. The latest started first.
    QCoro::Task<QList<Record>> recent()
    {
        Remote& remote = m_remote;
        co_return co_await withCloud([&remote](QString siteId) { return remote.fetchRecent(std::move(siteId)); });
    }
    // The device's drafts not finished yet, the latest started first.
    QCoro::Task<QList<Record>> open()
    {
        const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
        if (!siteId)
            co_return QList<Record>{};
        QList<Record> open = m_local.fetchForSite(*siteId);
        open.removeIf([](const Record& record) { return (record.*finished)(); });
        co_return open;
    }
    // Sends again the site's records an earlier version left marked "pendingRemote"; how many.
    QCoro::Task<int> queueLeftovers()
    {
        const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
        if (!siteId)
            co_return 0;
        const CancellationToken alive = m_tasks.token();
        ProviderContainer& owner = m_container;
        const Provider<Sync>& syncProvider = m_sync;
        const QList<Record> leftovers = m_local.pendingRemote(*siteId);
        for (const Record& record : leftovers) {
            if (alive.isCancelled())
                break;
            Sync& sync = owner.read(syncProvider);
            co_await sync.save(record);
        }
        co_return static_cast<int>(leftovers.size());
    }

protected:
    DraftRecordsRepository(ProviderContainer& container, Local& local, Remote& remote, const Provider<Sync>& sync,
                           const char* name)
        : m_container(container),
          m_local(local),
          m_remote(remote),
          m_sync(sync),
          m_tasks([name](std::exception_ptr failure) { reportInterfaceError(failure, name); })
    {
    }

    // The site's local drafts over what `fetch` gives of the cloud's; the local ones alone when
    // the cloud cannot be read.
    QCoro::Task<QList<Record>> withCloud(std::function<QCoro::Task<QList<Record>>(QString)> fetch)
    {
        const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
        if (!siteId)
            co_return QList<Record>{};
        const CancellationToken alive = m_tasks.token();
        const QList<Record> local = m_local.fetchForSite(*siteId);
        // Taken before the read: a change sent while it runs may be missing from the answer.
        const QSet<QString> queued = m_container.read(m_sync).pendingIds(*siteId);
        QList<Record> cloud;
        try {
            cloud = co_await fetch(*siteId);
        } catch (...) {
            co_return local;
        }
        if (alive.isCancelled())
            co_return local;
        co_return layLocalOver(std::move(cloud), m_local.fetchForSite(*siteId), queued);
    }
    std::shared_ptr<SerialQueue> queueFor(const QString& id)
    {
        std::shared_ptr<SerialQueue>& queue = m_saves[id];
        if (!queue)
            queue = std::make_shared<SerialQueue>();
        return queue;
    }
    // The queue is held by the work, so it outlives a repository made anew meanwhile.
    template <typename F>
    static auto runIn(std::shared_ptr<SerialQueue> queue, F work) -> std::invoke_result_t<F&>
    {
        co_return co_await queue->run(std::move(work));
    }

    ProviderContainer& m_container;
    Local& m_local;
    Remote& m_remote;
    const Provider<Sync>& m_sync;
    std::map<QString, std::shared_ptr<SerialQueue>> m_saves;
    TaskScope m_tasks;  // last: its token says whether the repository may still be touched
};

}  // namespace brelvo
