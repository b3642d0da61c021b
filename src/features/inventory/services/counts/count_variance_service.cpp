/*
 * Assesses a stocktake against the ledger, posts its differences, voids it, and tells whether it
 * has moved stock yet. compute and post share assess, which takes one consistent snapshot of cloud
 * and queue and returns the variances together with the count movements already recorded. post
 * numbers new movements after those, stores the full list of ids on the session and saves it;
 * voidCount uses that list to find what its time window did not return. After their awaits, post
 * and voidCount check a token from m_tasks and stop early once it is cancelled.
 */
#include "features/inventory/services/counts/count_variance_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "exceptions/format_exception.h"
#include "features/inventory/services/counts/count_providers.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "utils/error_handlers.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

const QString kCountRef = QStringLiteral("count");
const QString kCountVoidRef = QStringLiteral("countVoid");
constexpr qint64 kVoidWindowSecs = 3600;

// Throws on text that is not an ISO time, so one unreadable line or movement time ends the whole
// assessment instead of being compared as an invalid date.
QDateTime parsedUtc(const QString& text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        throw FormatException(QStringLiteral("\"%1\" is not a time").arg(text));
    return time.toUTC();
}

// Reversals share the `counted` type and differ only in the reference kind, so that kind is what
// keeps a void from being counted as a count.
bool isCountOf(const StockMovement& movement, const QString& sessionId)
{
    return movement.type == StockMovementType::counted && movement.ref && movement.ref->kind == kCountRef
           && movement.ref->id == sessionId;
}

// What the ledger and this device's queue hold at one moment of the postings: a posting that
// lands while it is read is in all of them or in none.
struct LedgerSnapshot {
    QList<StockMovement> window;
    // Filled in line order, so index i matches session.lines[i]; voidCount does not fill it.
    QList<std::optional<StockSummary>> summaries;
    QList<StockMovementSyncRepository::Queued> queued;
};

// The stocktake's own count movements the snapshot holds, the cloud's first, each id once.
QList<StockMovement> countMovementsOf(const LedgerSnapshot& snapshot, const QString& sessionId)
{
    QList<StockMovement> counted;
    QSet<QString> seen;
    // Duplicates are judged by movement id, not by item: a movement present in both window and
    // queue is taken once, while a first and a second count of one item are both kept.
    const auto take = [&](const StockMovement& movement) {
        if (!isCountOf(movement, sessionId) || seen.contains(movement.movementId))
            return;
        seen.insert(movement.movementId);
        counted.append(movement);
    };
    for (const StockMovement& movement : snapshot.window)
        take(movement);
    for (const StockMovementSyncRepository::Queued& queued : snapshot.queued)
        take(queued.movement);
    return counted;
}

}  // namespace

// Both lists come from the same snapshot, so the differences post records and the numbers it gives
// them agree on what was already recorded.
struct CountVarianceService::Assessed {
    QList<CountVariance> variances;
    QList<StockMovement> counted;  // the stocktake's count movements already recorded
};

// Failures that m_tasks reports go to the interface error handler under this service's name. Its
// token also tells the long coroutines below when to stop.
CountVarianceService::CountVarianceService(ProviderContainer& container)
    : m_container(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "CountVarianceService"); })
{
}

bool CountVariance::hasDifference() const
{
    return std::abs(difference()) >= tolerance;
}

std::optional<double> CountVariance::variancePct() const
{
    if (std::abs(expected()) < tolerance)
        return std::nullopt;
    return std::abs(difference() / expected()) * 100;
}

bool CountVariance::flagged(double pctThreshold, double valueThreshold) const
{
    if (!hasDifference())
        return false;
    if (std::abs(value()) >= valueThreshold)
        return true;
    const std::optional<double> pct = variancePct();
    return !pct || *pct >= pctThreshold;
}

// For session s1 and item milk, the first movement is s1#milk and the second s1#milk#2. The first
// stays unnumbered, which hasMoved depends on when it looks ids up.
QString CountVarianceService::movementIdOf(const QString& sessionId, const QString& itemId, int nth)
{
    const QString first = sessionId + QLatin1Char('#') + itemId;
    return nth <= 1 ? first : first + QLatin1Char('#') + QString::number(nth);
}

// Cuts the session id and its separator off the count's id and puts the rest behind the void mark:
// s1#milk#2 becomes s1#void#milk#2. Each numbered movement thus gets a reversal id of its own. The
// id passed in must start with this session's id.
QString CountVarianceService::voidMovementIdOf(const QString& sessionId, const QString& countMovementId)
{
    return sessionId + QStringLiteral("#void#") + countMovementId.mid(sessionId.size() + 1);
}

QCoro::Task<QList<CountVariance>> CountVarianceService::compute(CountSession session, std::optional<QDateTime> now)
{
    const QDateTime until = (now ? *now : m_container.read(clockProvider).now()).toUTC();
    co_return (co_await assess(std::move(session), until)).variances;
}

// Expected stock is today's figure with later movements taken back out. For 20 on hand now and a
// delivery of 5 after the count, expected is 15; 14 counted then gives a difference of -1. A
// session without lines returns empty lists before any read.
QCoro::Task<CountVarianceService::Assessed> CountVarianceService::assess(CountSession session, QDateTime until)
{
    if (session.lines.isEmpty())
        co_return Assessed{};
    ProviderContainer& container = m_container;
    QList<QDateTime> countedAt;
    for (const CountLine& line : session.lines)
        countedAt.append(parsedUtc(line.at));
    // One window from the earliest count time serves all lines, and each line then ignores what
    // happened at or before its own time.
    const QDateTime since = *std::min_element(countedAt.begin(), countedAt.end());

    StockMovementSyncRepository& outbox = container.read(stockMovementSyncRepositoryProvider);
    // Copies: the site's repositories may be made again while the reads wait.
    StockLedgerRepository ledger = container.read(stockLedgerRepositoryProvider);
    StockSummariesRemoteRepository cloudSummaries = container.read(stockSummariesRemoteRepositoryProvider);
    // Holding the postings still for the three reads keeps a movement from being in the summary
    // but not in the window, which would distort the expected quantity.
    const LedgerSnapshot snapshot = co_await outbox.exclusive([&]() -> QCoro::Task<LedgerSnapshot> {
        LedgerSnapshot read;
        read.window = co_await ledger.fetchWindow(session.siteId, since, until);
        QStringList itemIds;
        for (const CountLine& line : session.lines)
            itemIds.append(line.itemId);
        const QHash<QString, StockSummary> summaries = co_await cloudSummaries.fetchMany(session.siteId, itemIds);
        // fetchMany returns a hash without order, so the summaries are laid out again by line. An
        // item with no summary gets an empty entry, which keeps the indexes aligned, and is taken
        // as 0 on hand.
        for (const CountLine& line : session.lines) {
            const auto summary = summaries.constFind(line.itemId);
            read.summaries.append(summary == summaries.cend() ? std::nullopt : std::optional(*summary));
        }
        read.queued = outbox.queued(session.siteId);
        co_return read;
    });

    // Each movement's time is read once, not once for every counted line.
    QSet<QString> inCloud;
    // The pointers refer into `snapshot`, which is const and lives as long as this coroutine, so
    // they stay valid across the awaits below.
    QList<std::pair<const StockMovement*, QDateTime>> moved;
    for (const StockMovement& movement : snapshot.window) {
        inCloud.insert(movement.movementId);
        // Once a count movement reached the cloud the summary holds it: the item shows no difference.
        if (!isCountOf(movement, session.id))
            moved.append({&movement, parsedUtc(movement.ts)});
    }
    // This device's movements not sent yet are in no cloud figure; one the window holds is posted.
    QList<std::pair<const StockMovement*, QDateTime>> unsent;
    // Only unsent movements that will change the summary count, because they are added to the
    // summary's onHand to give the present stock.
    for (const StockMovementSyncRepository::Queued& queued : snapshot.queued)
        if (!queued.posted && queued.updateSummary && !inCloud.contains(queued.movement.movementId))
            unsent.append({&queued.movement, parsedUtc(queued.movement.ts)});

    Assessed assessed{.variances = {}, .counted = countMovementsOf(snapshot, session.id)};
    for (qsizetype i = 0; i < session.lines.size(); ++i) {
        const CountLine& line = session.lines[i];
        const std::optional<StockSummary>& summary = snapshot.summaries[i];
        std::optional<StockItem> item;
        // An item that cannot be fetched still gets its variance, with `item` empty; post then
        // does not touch its tracking.
        try {
            item = co_await container.read(stockItemsCachedRepositoryProvider).fetchOne(line.itemId);
        } catch (...) {
        }
        double onHand = summary ? summary->onHand : 0;
        double movedSince = 0;
        for (const auto& [movement, at] : moved)
            if (movement->itemId == line.itemId && at > countedAt[i])
                movedSince += movement->qtyBase;
        for (const auto& [movement, at] : unsent) {
            if (movement->itemId != line.itemId)
                continue;
            onHand += movement->qtyBase;
            // Stock this stocktake has already corrected must not be taken back out as a later
            // movement. With 10 expected, 8 counted and -2 queued, onHand is 8, movedSince 0, and
            // a repeat finds no difference.
            if (!isCountOf(*movement, session.id) && at > countedAt[i])
                movedSince += movement->qtyBase;
        }
        CountVariance variance{line, item, onHand, movedSince, 0};
        // Set after construction because the cost depends on difference(), which needs the other
        // fields in place.
        variance.unitCost = StockSummary::movementCost(
            summary, item ? item->unitCost() : std::nullopt, variance.difference());
        assessed.variances.append(std::move(variance));
    }
    co_return assessed;
}

// May run again on the same session: what earlier runs recorded is already in the stock figures,
// so only a remaining change is posted. Once cancelled it returns the session as it came in, not
// marked as posted.
QCoro::Task<CountSession> CountVarianceService::post(CountSession session)
{
    // Taken before the first await and held as a local, so it can be asked after each wait without
    // going through the service.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const QDateTime now = container.read(clockProvider).now().toUTC();
    const Assessed assessed = co_await assess(session, now);
    if (alive.isCancelled())
        co_return session;  // the app is closing
    requireSiteId(container);
    const std::optional<QString> userId = container.read(currentUserIdProvider);
    QStringList movementIds;
    // How many count movements each item has so far; the next one takes this number plus one.
    QHash<QString, int> madeOf;
    for (const StockMovement& movement : assessed.counted) {
        movementIds.append(movement.movementId);
        ++madeOf[movement.itemId];
    }
    for (const CountVariance& variance : assessed.variances) {
        // Counting an item makes the site track it.
        if (variance.item && !variance.item->trackedAt(session.siteId)) {
            const StockSiteSettings* existing = variance.item->settingsFor(session.siteId);
            const StockSiteSettings settings =
                existing ? existing->copyWith({.track = true}) : StockSiteSettings{.track = true};
            co_await container.read(stockItemsCachedRepositoryProvider)
                .save(variance.item->withSiteSettings(session.siteId, settings));
            // Checked after each save and record, before the container is used again. Movements
            // recorded up to here stay recorded.
            if (alive.isCancelled())
                co_return session;
        }
        if (!variance.hasDifference())
            continue;
        // A count that moved stock already moves it again by the change, under an id of its own.
        const QString& itemId = variance.line.itemId;
        // Say milk was counted as 8 against 10, recording -2, and the line was then changed to 7.
        // Stock is now 8, the difference -1, and madeOf holds 1, so the new movement is s1#milk#2.
        // Reusing the plain id would make the change look like the first movement.
        const QString id = movementIdOf(session.id, itemId, madeOf.value(itemId) + 1);
        const StockMovement movement =
            StockMovement::create(id, session.siteId, itemId, StockMovementType::counted, variance.difference(),
                                  variance.unitCost, StockMovementRef{kCountRef, session.id, std::nullopt}, now,
                                  {.userId = userId ? userId : variance.line.user});
        co_await container.read(stockMovementSyncRepositoryProvider).record(movement, true);
        if (alive.isCancelled())
            co_return session;
        // The new id joins those found in the snapshot, so the session lists earlier movements
        // too. Raising madeOf also keeps ids apart when two lines name the same item.
        movementIds.append(id);
        ++madeOf[itemId];
    }
    const CountSession posted = session.copyWith({.status = CountStatus::posted,
                                                  .postedAt = [&now] { return std::optional(movementTs(now)); },
                                                  .movementIds = movementIds});
    // Stored here, not by the page: a page closed meanwhile leaves it finished all the same.
    co_return co_await container.read(countSessionsRepositoryProvider).save(posted);
}

// Gathers all the count movements first and records reversals only afterwards, so a movement that
// cannot be found throws before any stock is moved back.
QCoro::Task<VoidedCount> CountVarianceService::voidCount(CountSession session)
{
    if (session.status != CountStatus::posted)
        throw CountVoidException(QStringLiteral("Only a finished stocktake can be voided"));
    // An absent or unreadable postedAt gives an invalid time. It is refused because the search
    // window below is built around it.
    const QDateTime postedAt = QDateTime::fromString(session.postedAt.value_or(QString()), Qt::ISODateWithMs).toUTC();
    if (!postedAt.isValid())
        throw CountVoidException(QStringLiteral("That stocktake does not say when it was finished"));
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const QDateTime now = container.read(clockProvider).now().toUTC();
    requireSiteId(container);
    const std::optional<QString> userId = container.read(currentUserIdProvider);

    StockMovementSyncRepository& outbox = container.read(stockMovementSyncRepositoryProvider);
    StockLedgerRepository ledger = container.read(stockLedgerRepositoryProvider);
    const LedgerSnapshot snapshot = co_await outbox.exclusive([&]() -> QCoro::Task<LedgerSnapshot> {
        LedgerSnapshot read;
        read.window = co_await ledger.fetchWindow(session.siteId, postedAt.addSecs(-kVoidWindowSecs),
                                                  postedAt.addSecs(kVoidWindowSecs));
        read.queued = outbox.queued(session.siteId);
        co_return read;
    });
    if (alive.isCancelled())
        co_return VoidedCount{session, 0};
    QList<StockMovement> counted = countMovementsOf(snapshot, session.id);
    // One the window missed (a finish retried long after the first) is looked up by its id; one
    // found nowhere is still in another device's queue.
    for (const QString& id : session.movementIds) {
        // Already found in the window or the queue, so no separate cloud read is needed for this
        // id.
        if (std::any_of(counted.begin(), counted.end(), [&id](const StockMovement& m) { return m.movementId == id; }))
            continue;
        const std::optional<StockMovement> landed = co_await ledger.fetchPosted(session.siteId, id);
        if (alive.isCancelled())
            co_return VoidedCount{session, 0};
        if (!landed)
            throw CountsInTransitException();
        counted.append(*landed);
    }

    // Reverses movement by movement rather than by item total: counts of -2 and -1 for one item
    // give +2 and +1, each at the unit cost it was recorded with.
    for (const StockMovement& movement : counted) {
        const StockMovement reverse =
            StockMovement::create(voidMovementIdOf(session.id, movement.movementId), session.siteId, movement.itemId,
                                  StockMovementType::counted, -movement.qtyBase, movement.unitCost,
                                  StockMovementRef{kCountVoidRef, session.id, std::nullopt}, now,
                                  {.reason = dbName(MovementReason::correction), .userId = userId});
        co_await container.read(stockMovementSyncRepositoryProvider).record(reverse, true);
        if (alive.isCancelled())
            co_return VoidedCount{session, 0};
    }
    const CountSession voided = session.copyWith(
        {.status = CountStatus::voided, .voidedAt = [&now] { return std::optional(movementTs(now)); }});
    // Saved after the last reversal is recorded, so a run that stops or throws halfway does not
    // store the session as voided.
    CountSession saved = co_await container.read(countSessionsRepositoryProvider).save(voided);
    co_return VoidedCount{std::move(saved), static_cast<int>(counted.size())};
}

// Asks the device's queue first, which answers without a cloud read when a count movement is still
// there. Otherwise the ledger is asked for all lines at once.
QCoro::Task<bool> CountVarianceService::hasMoved(CountSession session)
{
    StockMovementSyncRepository& outbox = m_container.read(stockMovementSyncRepositoryProvider);
    for (const StockMovementSyncRepository::Queued& queued : outbox.queued(session.siteId))
        if (isCountOf(queued.movement, session.id))
            co_return true;
    // An item's first count movement carries the plain id: its marker says whether it landed.
    QStringList firsts;
    // Later movements carry a number and follow a first one, so one plain id per line is enough to
    // ask for.
    for (const CountLine& line : session.lines)
        firsts.append(movementIdOf(session.id, line.itemId));
    if (firsts.isEmpty())
        co_return false;
    StockLedgerRepository ledger = m_container.read(stockLedgerRepositoryProvider);
    // One landed movement is enough for the answer to be true; the other lines need not have
    // moved.
    co_return !(co_await ledger.postedOf(session.siteId, firsts)).isEmpty();
}

}  // namespace brelvo
