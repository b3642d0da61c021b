/*
 * Answers which stock receipts a site had in a time window from a per-site memory, reading the
 * cloud only for the parts not yet held. A read works on its own copy of the site's entry: it
 * first adds what is newer, then goes back in widening steps, and stores the copy at the end.
 * Receipts posted during the waits land in the shared map and are merged in just before storing. A
 * forget during a read keeps its result from being stored, though the caller still gets it.
 */
#include "features/inventory/data/stock_receipts_memory.h"

#include "core/clients/cloud_table.h"
#include "features/inventory/data/stock_ledger_repository.h"
#include "utils/error_handlers.h"

#include <algorithm>

namespace brelvo {

namespace {

QDateTime wholeSecond(const QDateTime& at)
{
    // Milliseconds are dropped, so 10:00:05.700 becomes 10:00:05 and the one-second steps between
    // ranges leave no gap.
    return QDateTime::fromSecsSinceEpoch(at.toSecsSinceEpoch(), QTimeZone::utc());
}

void keep(StockReceiptsMemory::Held& held, const QList<StockMovement>& rows)
{
    // The first copy of a movement id wins, so ranges that overlap can be added again without
    // doubling a receipt.
    for (const StockMovement& row : rows)
        if (!held.ids.contains(row.movementId)) {
            held.ids.insert(row.movementId);
            held.receipts.append(row);
        }
    std::stable_sort(held.receipts.begin(), held.receipts.end(), [](const StockMovement& a, const StockMovement& b) {
        return a.ts14 != b.ts14 ? a.ts14 < b.ts14 : a.movementId < b.movementId;
    });
}

QList<StockMovement> between(const QList<StockMovement>& receipts, const QString& from14, const QString& to14)
{
    QList<StockMovement> inside;
    for (const StockMovement& receipt : receipts)
        if (receipt.ts14 >= from14 && receipt.ts14 <= to14)
            inside.append(receipt);
    return inside;
}

}  // namespace

StockReceiptsMemory::StockReceiptsMemory(DynamoService table)
    : m_table(std::move(table)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "StockReceiptsMemory"); })
{
}

QCoro::Task<QList<StockMovement>> StockReceiptsMemory::receipts(QString siteId, QDateTime from, QDateTime to,
                                                                Enough enough)
{
    // Taken before the first wait: after one, the members may be gone, and the token is checked
    // before any is touched.
    const CancellationToken alive = m_tasks.token();
    const std::shared_ptr<Sites> sites = m_sites;
    const DynamoService table = m_table;
    from = wholeSecond(from);
    to = wholeSecond(to);
    const QString from14 = movementTs14(from);
    const QString to14 = movementTs14(to);

    // Read on a copy: receipts this till posts meanwhile are merged in when it is stored back.
    const int forgets = m_forgets;
    Held held;
    const auto stored = sites->constFind(siteId);
    // The entry is reused only when it overlaps the window and does not end after it. With 1 to 10
    // March held, a window of 5 to 20 March builds on it, while 5 to 8 March starts over.
    if (stored != sites->constEnd() && stored->complete && stored->to >= from && stored->from <= to && stored->to <= to) {
        held = *stored;
    } else {
        // A start after the end marks an empty range, which makes the loop below read at least
        // once before it asks the caller.
        held.from = to.addSecs(1);
        held.to = to;
        // Until this read is stored, a stand-in that only gathers this till's posts.
        sites->insert(siteId, Held{.from = from, .to = to, .complete = false});
    }
    if (held.to < to) {
        const QList<StockMovement> newer = co_await StockLedgerRepository::fetchReceipts(
            table, siteId, std::max(from, held.to.addSecs(-overlapSecs)), to);
        if (!alive)
            co_return {};
        keep(held, newer);
        held.to = to;
    }
    held.from = std::max(held.from, from);
    held.receipts = between(held.receipts, movementTs14(held.from), to14);
    // Ids of receipts just cut off must go too, or a later, longer window would read them again
    // and skip them as known.
    held.ids.clear();
    for (const StockMovement& receipt : std::as_const(held.receipts))
        held.ids.insert(receipt.movementId);

    // Back a week, then twice as far each time, until the caller has enough or the window ends.
    qint64 reach = firstReachSecs;
    while (held.from > from && (held.from > held.to || !(enough && enough(held.receipts)))) {
        // A 60-day window that is never settled is read in steps of 7, 14, 28 and then the
        // remaining 11 days.
        const QDateTime start = std::max(from, held.from.addSecs(-reach));
        reach *= 2;
        const QList<StockMovement> older =
            co_await StockLedgerRepository::fetchReceipts(table, siteId, start, held.from.addSecs(-1));
        if (!alive)
            co_return {};
        keep(held, older);
        held.from = start;
    }

    // The counter covers all sites, so forgetting one also stops a read of another from being
    // stored.
    if (forgets == m_forgets) {
        if (const auto now = sites->constFind(siteId); now != sites->constEnd())
            keep(held, between(now->receipts, movementTs14(held.from), movementTs14(held.to)));
        held.complete = true;
        sites->insert(siteId, held);
    }
    co_return between(held.receipts, from14, to14);
}

void StockReceiptsMemory::posted(const std::weak_ptr<Sites>& handle, const StockMovement& movement)
{
    const std::shared_ptr<Sites> sites = handle.lock();
    if (!sites || movement.type != StockMovementType::received)
        return;
    const auto held = sites->find(movement.siteId);
    // A receipt outside the held range is left to a later read. With the range ending at 12:00:00,
    // one stamped 12:00:05 is skipped here, and the next read starts at 11:50:00.
    if (held == sites->end() || movement.ts14 < movementTs14(held->from) || movement.ts14 > movementTs14(held->to))
        return;
    keep(*held, {movement});
}

std::unique_ptr<StockReceiptsMemory> makeStockReceiptsMemory(Ref& ref)
{
    return std::make_unique<StockReceiptsMemory>(ref.read(dynamoServiceProvider));
}

void StockReceiptsMemory::forget(const QString& siteId)
{
    m_sites->remove(siteId);
    ++m_forgets;
}

}  // namespace brelvo
