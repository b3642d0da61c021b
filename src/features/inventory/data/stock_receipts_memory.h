#pragma once

// The received movements of each site's recent ledger, kept for the life of the process, so the
// inventory home's oldest receipts cost one full read at most: a later read fetches only what is
// newer than the last (with a few minutes' overlap for other tills' late posts), and a read goes
// back in time only until its caller has what it needs. The receipts this till posts are added
// as they post; a refresh forgets the site, and its next read starts again from the cloud.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "utils/dynamo_service.h"
#include "features/inventory/model/stock_movement.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace brelvo {

class StockReceiptsMemory {
public:
    // Given the receipts read so far (newest back to some point, oldest first), whether they
    // settle the caller's answer, so older ones need not be read.
    using Enough = std::function<bool(const QList<StockMovement>&)>;

    static constexpr qint64 overlapSecs = 10 * 60;
    static constexpr qint64 firstReachSecs = qint64(7) * 24 * 3600;

    explicit StockReceiptsMemory(DynamoService table);

    // The site's received movements stamped between the two instants (to the second, both
    // included), oldest first: the newest week first, then back twice as far each time while
    // `enough` says the receipts so far do not settle the caller's answer.
    QCoro::Task<QList<StockMovement>> receipts(QString siteId, QDateTime from, QDateTime to, Enough enough);

    struct Held {
        QDateTime from;  // every receipt stamped from here ...
        QDateTime to;    // ... to here is in `receipts`
        QList<StockMovement> receipts;  // in the ledger's order
        QSet<QString> ids;
        bool complete = true;  // false: a read is filling it
    };
    using Sites = QHash<QString, Held>;

    // For the ledger: a receipt it has posted. Through the weak handle, since the post's answer
    // may come after the memory has gone.
    std::weak_ptr<Sites> handle() const { return m_sites; }
    static void posted(const std::weak_ptr<Sites>& handle, const StockMovement& movement);
    void forget(const QString& siteId);

private:
    DynamoService m_table;
    std::shared_ptr<Sites> m_sites = std::make_shared<Sites>();
    int m_forgets = 0;
    TaskScope m_tasks;  // last: goes first
};

// For the life of the container, over the application's table.
std::unique_ptr<StockReceiptsMemory> makeStockReceiptsMemory(Ref& ref);
inline const Provider<StockReceiptsMemory> stockReceiptsMemoryProvider{&makeStockReceiptsMemory};

}  // namespace brelvo
