/*
 * Compares a stocktake with the stock ledger, posts the differences as movements and reverses them
 * when the stocktake is voided. compute takes one consistent reading of the cloud ledger, the
 * summaries and this device's queue, then derives a CountVariance for each counted line. post runs
 * compute and records a movement for each real difference; voidCount finds those movements again
 * through their reference and records their negatives. Both hand back a changed copy of the
 * session. Movement ids are built from the session and item ids, which ties a repeated run to the
 * same movements.
 */
#include "features/inventory/services/count_variance_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "exceptions/format_exception.h"
#include "features/inventory/services/stock_providers.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

const QString kCountRef = QStringLiteral("count");
const QString kCountVoidRef = QStringLiteral("countVoid");
// Applied on both sides of postedAt: a stocktake finished at 14:00 is searched for from 13:00 to
// 15:00.
constexpr qint64 kVoidWindowSecs = 3600;

// Everything is brought to UTC, so times written with different offsets compare as the same
// instants. Text that does not parse throws, which ends the calling computation.
QDateTime parsedUtc(const QString& text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        throw FormatException(QStringLiteral("\"%1\" is not a time").arg(text));
    return time.toUTC();
}

// The type alone is not enough: a void's reversal is also `counted`, but its reference kind is
// kCountVoidRef, so it is not taken for the count itself.
bool isCountOf(const StockMovement& movement, const QString& sessionId)
{
    return movement.type == StockMovementType::counted && movement.ref && movement.ref->kind == kCountRef
           && movement.ref->id == sessionId;
}

// What the ledger and this device's queue hold at one moment of the postings: a posting that
// lands while it is read is in all of them or in none.
struct LedgerSnapshot {
    QList<StockMovement> window;
    // Parallel to the session's lines: entry i belongs to line i, and is empty when the cloud has
    // no summary for that item. voidCount leaves it unfilled.
    QList<std::optional<StockSummary>> summaries;
    QList<StockMovementSyncRepository::Queued> queued;
};

}  // namespace

// The tolerance absorbs floating-point residue, so 0.1 + 0.2 counted against 0.3 is no difference.
bool CountVariance::hasDifference() const
{
    return std::abs(difference()) >= tolerance;
}

// Unsigned, unlike value(): 8 counted against 10 expected gives 20, and so does 12. The early
// return also keeps a near-zero expectation out of the division.
std::optional<double> CountVariance::variancePct() const
{
    if (std::abs(expected()) < tolerance)
        return std::nullopt;
    return std::abs(difference() / expected()) * 100;
}

// Either threshold is enough. With 990 counted against 1000 at a unit cost of 5, the value is -50
// and the percentage 1, so thresholds of 5 percent and 40 flag it by value alone.
bool CountVariance::flagged(double pctThreshold, double valueThreshold) const
{
    if (!hasDifference())
        return false;
    if (std::abs(value()) >= valueThreshold)
        return true;
    const std::optional<double> pct = variancePct();
    // With nothing expected there is no percentage to judge by, so a real difference is flagged
    // whatever its value.
    return !pct || *pct >= pctThreshold;
}

QString CountVarianceService::movementIdOf(const QString& sessionId, const QString& itemId)
{
    return sessionId + QLatin1Char('#') + itemId;
}

QString CountVarianceService::voidMovementIdOf(const QString& sessionId, const QString& itemId)
{
    return sessionId + QStringLiteral("#void#") + itemId;
}

// Undoes later movements to get back to the moment of the count. If 10 were on the shelf and 3
// sold afterwards, onHand is 7 and movedSince -3, so expected() is 7 + 3 = 10, which is what the
// counted quantity is held against.
QCoro::Task<QList<CountVariance>> CountVarianceService::compute(CountSession session, std::optional<QDateTime> now)
{
    if (session.lines.isEmpty())
        co_return QList<CountVariance>{};
    ProviderContainer& container = m_container;
    const QDateTime until = (now ? *now : container.read(clockProvider).now()).toUTC();
    QList<QDateTime> countedAt;
    for (const CountLine& line : session.lines)
        countedAt.append(parsedUtc(line.at));
    // The earliest line sets the start of one shared window; later lines filter it by their own
    // time below. min_element needs a non-empty list, which the early return guarantees.
    const QDateTime since = *std::min_element(countedAt.begin(), countedAt.end());

    StockMovementSyncRepository& outbox = container.read(stockMovementSyncRepositoryProvider);
    // Copies: the site's repositories may be made again while the reads wait.
    StockLedgerRepository ledger = container.read(stockLedgerRepositoryProvider);
    StockSummariesRemoteRepository cloudSummaries = container.read(stockSummariesRemoteRepositoryProvider);
    // The ledger, summaries and queue are read inside one exclusive section. Read apart, a posting
    // landing in between could be in the summary yet missing from the window, and would show up as
    // a false difference.
    const LedgerSnapshot snapshot = co_await outbox.exclusive([&]() -> QCoro::Task<LedgerSnapshot> {
        LedgerSnapshot read;
        read.window = co_await ledger.fetchWindow(session.siteId, since, until);
        for (const CountLine& line : session.lines)
            read.summaries.append(co_await cloudSummaries.fetchOne(session.siteId, line.itemId));
        read.queued = outbox.queued(session.siteId);
        co_return read;
    });

    QSet<QString> inCloud;
    QList<StockMovement> moved;
    for (const StockMovement& movement : snapshot.window) {
        inCloud.insert(movement.movementId);
        // Once a count movement reached the cloud the summary holds it: the item shows no difference.
        if (!isCountOf(movement, session.id))
            moved.append(movement);
    }
    // This device's movements not sent yet are in no cloud figure; one the window holds is posted.
    QList<StockMovement> unsent;
    // Queued movements that do not update the summary are left out, since onHand is meant to
    // mirror the summary.
    for (const StockMovementSyncRepository::Queued& queued : snapshot.queued)
        if (!queued.posted && queued.updateSummary && !inCloud.contains(queued.movement.movementId))
            unsent.append(queued.movement);

    QList<CountVariance> variances;
    for (qsizetype i = 0; i < session.lines.size(); ++i) {
        const CountLine& line = session.lines[i];
        const std::optional<StockSummary>& summary = snapshot.summaries[i];
        std::optional<StockItem> item;
        // A failed item lookup does not stop the stocktake: the line keeps an empty item, is
        // costed without the item's own unit cost, and post leaves its tracking alone.
        try {
            item = co_await container.read(stockItemsCachedRepositoryProvider).fetchOne(line.itemId);
        } catch (...) {
        }
        double onHand = summary ? summary->onHand : 0;
        double movedSince = 0;
        for (const StockMovement& movement : moved)
            if (movement.itemId == line.itemId && parsedUtc(movement.ts) > countedAt[i])
                movedSince += movement.qtyBase;
        for (const StockMovement& movement : unsent) {
            if (movement.itemId != line.itemId)
                continue;
            onHand += movement.qtyBase;
            // The stocktake's own queued movement raises onHand but not movedSince, which closes
            // the gap. With 10 expected, 8 counted and -2 already queued, onHand becomes 8,
            // movedSince stays 0 and the difference is 0.
            if (!isCountOf(movement, session.id) && parsedUtc(movement.ts) > countedAt[i])
                movedSince += movement.qtyBase;
        }
        CountVariance variance{line, item, onHand, movedSince, 0};
        variance.unitCost = StockSummary::movementCost(
            summary, item ? item->unitCost() : std::nullopt, variance.difference());
        variances.append(std::move(variance));
    }
    co_return variances;
}

QCoro::Task<CountSession> CountVarianceService::post(CountSession session)
{
    ProviderContainer& container = m_container;
    const QDateTime now = container.read(clockProvider).now().toUTC();
    // The same `now` ends the ledger window and stamps the movements and postedAt.
    const QList<CountVariance> variances = co_await compute(session, now);
    requireSiteId(container);
    const std::optional<QString> userId = container.read(currentUserIdProvider);
    for (const CountVariance& variance : variances) {
        // Counting an item makes the site track it.
        if (variance.item && !variance.item->trackedAt(session.siteId)) {
            const StockSiteSettings* existing = variance.item->settingsFor(session.siteId);
            // Existing site settings are copied with only `track` changed; a fresh set is made
            // just when the site has none.
            const StockSiteSettings settings =
                existing ? existing->copyWith({.track = true}) : StockSiteSettings{.track = true};
            co_await container.read(stockItemsCachedRepositoryProvider)
                .save(variance.item->withSiteSettings(session.siteId, settings));
        }
        if (!variance.hasDifference())
            continue;
        const QString& itemId = variance.line.itemId;
        // The quantity is signed: 8 counted against 10 expected records -2. The signed-in user is
        // named first, and the line's own user only when nobody is signed in.
        const StockMovement movement = StockMovement::create(
            movementIdOf(session.id, itemId), session.siteId, itemId, StockMovementType::counted,
            variance.difference(), variance.unitCost, StockMovementRef{kCountRef, session.id, std::nullopt}, now,
            {.userId = userId ? userId : variance.line.user});
        co_await container.read(stockMovementSyncRepositoryProvider).record(movement, true);
    }
    co_return session.copyWith(
        {.status = CountStatus::posted, .postedAt = [&now] { return std::optional(movementTs(now)); }});
}

QCoro::Task<VoidedCount> CountVarianceService::voidCount(CountSession session)
{
    if (session.status != CountStatus::posted)
        throw CountVoidException(QStringLiteral("Only a finished stocktake can be voided"));
    // A missing postedAt and a malformed one both end as an invalid time, and so in the exception
    // below.
    const QDateTime postedAt = QDateTime::fromString(session.postedAt.value_or(QString()), Qt::ISODateWithMs).toUTC();
    if (!postedAt.isValid())
        throw CountVoidException(QStringLiteral("That stocktake does not say when it was finished"));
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

    // The cloud's first, then what this device has not sent yet: each item is reversed once.
    QList<StockMovement> counted;
    for (const StockMovement& movement : snapshot.window)
        if (isCountOf(movement, session.id))
            counted.append(movement);
    // Queued movements must also carry the id movementIdOf gives for their item, on top of the
    // matching reference.
    for (const StockMovementSyncRepository::Queued& queued : snapshot.queued)
        if (isCountOf(queued.movement, session.id)
            && queued.movement.movementId == movementIdOf(session.id, queued.movement.itemId))
            counted.append(queued.movement);

    // Keyed by item, not movement id: a movement seen both in the cloud window and in the queue is
    // reversed from the first copy only.
    QSet<QString> reversed;
    for (const StockMovement& movement : counted) {
        if (reversed.contains(movement.itemId))
            continue;
        reversed.insert(movement.itemId);
        // Negates the recorded quantity instead of computing a new difference, at the recorded
        // unit cost. A count that recorded -2 is answered by +2, whatever has moved since.
        const StockMovement reverse = StockMovement::create(
            voidMovementIdOf(session.id, movement.itemId), session.siteId, movement.itemId, StockMovementType::counted,
            -movement.qtyBase, movement.unitCost, StockMovementRef{kCountVoidRef, session.id, std::nullopt}, now,
            {.reason = dbName(MovementReason::correction), .userId = userId});
        co_await container.read(stockMovementSyncRepositoryProvider).record(reverse, true);
    }
    CountSession voided = session.copyWith(
        {.status = CountStatus::voided, .voidedAt = [&now] { return std::optional(movementTs(now)); }});
    co_return VoidedCount{std::move(voided), static_cast<int>(reversed.size())};
}

}  // namespace brelvo
