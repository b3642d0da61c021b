/*
 * Makes cash-ups for registers being closed, corrects stored ones, and loads cash-ups and late
 * payments for the current site. A write is built in memory, handed to the store and awaited, and
 * then the cached providers are invalidated so that screens load again. A correction also
 * remembers which fields it changed, so it can be repeated over a copy that another writer stored
 * first. The loading functions are provider bodies: they watch what they depend on, and so run
 * again when the site or the cash-up changes.
 */
#include "features/settings/services/cashup_service.h"

#include "base/di/settled.h"
#include "core/audit/audit_service.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/session/session_actor.h"
#include "features/pos/services/payments_list_provider.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/site_service.h"
#include "utils/date_extensions.h"
#include "utils/id_gen.h"

#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>

namespace brelvo {

namespace {

// The staff member at the till closes the register, not the account it is signed in to.
QString actingName(ProviderContainer& container, const AppUser& user)
{
    // An actor with an empty name counts as none, and the user's own acting name is used.
    const std::optional<SessionActor> actor = container.read(sessionActorProvider);
    return actor && !actor->actorName.isEmpty() ? actor->actorName : user.actingName();
}

AppUser cashupSignedInUser(ProviderContainer& container)
{
    // Two layers can be empty: a null pointer when the provider has no value, and an empty
    // optional when the value is no user. Both throw, so callers get a copy of a real user.
    const std::optional<AppUser>* held = container.read(currentUserProvider).latestValue();
    if (!held || !*held)
        throw NoSignedInUserException();
    return **held;
}

// Our correction made again over a copy another writer stored: only the fields it changed take
// our values, the others keep theirs.
struct CorrectionInputs {
    CashCounts cash;
    CashupCounts counts;
    QString note;
};

// Merges three versions: `ours` tells which fields we changed, `wanted` holds our values, and
// `fresh` supplies the rest. If we changed cash from 100 to 120 while another writer changed card
// from 50 to 55, the result has cash 120 and card 55. Where both changed the same field, ours
// wins.
CorrectionInputs reappliedOver(const Cashup& fresh, const CashupAmendment& ours, const CorrectionInputs& wanted)
{
    QSet<QString> changed;
    for (const auto& [key, change] : ours.changes)
        changed.insert(key);
    const auto pick = [&](CashupField field, double theirs, double mine) {
        return changed.contains(cashupFieldKey(field)) ? mine : theirs;
    };
    const CashupCounts& theirs = fresh.counts;
    const CashupCounts& mine = wanted.counts;
    CashupCounts counts = CashupCounts::fromInputs(
        pick(CashupField::card, theirs.card, mine.card), pick(CashupField::cardFees, theirs.cardFees, mine.cardFees),
        pick(CashupField::cash, theirs.cash, mine.cash), pick(CashupField::floatAmount, theirs.floatAmount, mine.floatAmount),
        pick(CashupField::pettyCash, theirs.pettyCash, mine.pettyCash));
    // Totals are kept as stored unless one of their own inputs changed.
    const bool cashInputs = changed.contains(cashupFieldKey(CashupField::cash))
                            || changed.contains(cashupFieldKey(CashupField::floatAmount))
                            || changed.contains(cashupFieldKey(CashupField::pettyCash));
    const bool cardInputs = changed.contains(cashupFieldKey(CashupField::card))
                            || changed.contains(cashupFieldKey(CashupField::cardFees));
    // fromInputs has just filled in both totals. After a change to cash alone, totalCash stays as
    // worked out here, while totalCard goes back to the fetched copy's figure.
    if (!cashInputs)
        counts.totalCash = theirs.totalCash;
    if (!cardInputs)
        counts.totalCard = theirs.totalCard;
    return CorrectionInputs{
        .cash = changed.contains(cashupFieldKey(CashupField::cashUnits)) ? wanted.cash : fresh.cash,
        .counts = counts,
        .note = changed.contains(cashupFieldKey(CashupField::note)) ? wanted.note : fresh.note.value_or(QString())};
}

// The time is left out of the comparison because each attempt calls amend anew with the clock,
// while `ours` stays the one from the first attempt.
bool sameCorrection(const CashupAmendment& stored, const CashupAmendment& ours)
{
    return stored.byId == ours.byId && stored.reason == ours.reason && stored.changes == ours.changes;
}

QCoro::Task<void> auditCorrection(ProviderContainer& container, const Cashup& stored, const QString& reason)
{
    // Named, not a temporary of the co_await: g++ 12 mishandles an initializer list there.
    QJsonObject details;
    // `stored` must have our correction as its last amendment: the summary below is taken from
    // last(), which also needs a list that is not empty.
    details.insert("register", stored.name);
    details.insert("closedAt", stored.timestamp);
    details.insert("reason", reason);
    details.insert("changes", stored.amendments.last().summary());
    details.insert("total", stored.counts.total());
    co_await container.read(auditServiceProvider)
        .logEvent(AuditAction::cashupAmended, details, QStringLiteral("CASHUP"), stored.id);
}

void invalidateCashup(ProviderContainer& container, const Cashup& cashup)
{
    // The key must be the same id and timestamp pair the screens watch. The day lists are dropped
    // as a whole because each reaches beyond its own day, so one cash-up can be in several of
    // them.
    container.invalidate(cashupFutureProvider(CashupKey{cashup.id, cashup.timestamp}));
    container.invalidate(cashupsListFutureProvider);
    cashupsAroundDayFutureProvider.invalidateAll(container);
}

}  // namespace

Cashup CashupService::newCashup(const Register& reg, std::optional<QString> note, CashupCounts counts, CashCounts cash,
                                std::optional<CashupCounts> expected, std::optional<Counted> counted,
                                std::optional<QString> id) const
{
    // The user, the site and the open register are checked in this order, and each failure throws
    // before anything is built.
    const AppUser user = cashupSignedInUser(m_container);
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    if (!site || !*site)
        throw NoActiveSiteException(QStringLiteral("No active site"));
    // This has to come before reg.state is dereferenced below.
    if (!reg.isOpen())
        throw RegisterNotOpenException(reg.name);
    const RegisterState& opened = *reg.state;
    const Clock& clock = m_container.read(clockProvider);
    // `counted` and `from` are filled together or not at all; lateCashupPayments needs both.
    return Cashup{.id = id ? *id : timeOrderedId(clock),
                  .siteId = (*site)->id,
                  .name = reg.name,
                  .regId = reg.id,
                  .userId = user.id,
                  .username = actingName(m_container, user),
                  .timestamp = toIso8601WithTz(clock.now()),
                  .openDate = opened.date,
                  .openUserId = opened.userId,
                  .openUserName = opened.userName,
                  .openNote = opened.note,
                  .openCash = opened.amount,
                  .note = std::move(note),
                  .cash = std::move(cash),
                  .counts = counts,
                  .expected = expected,
                  .counted = counted ? std::optional(counted->paymentIds) : std::nullopt,
                  .from = counted ? std::optional(counted->from) : std::nullopt,
                  .amendments = {},
                  .edit = std::nullopt};
}

QCoro::Task<Cashup> CashupService::close(Cashup cashup)
{
    // Read before the cash-up is moved: the order in which arguments of one call are evaluated is
    // not fixed.
    const double amount = cashup.counts.cash;
    QCoro::Task<Cashup> closing = m_container.read(siteServiceProvider).closeRegister(std::move(cashup), amount);
    Cashup stored = co_await std::move(closing);
    // Invalidated only after the close has been awaited. A failed close throws past this point,
    // and a reload cannot run ahead of the store.
    m_container.invalidate(cashupsListFutureProvider);
    cashupsAroundDayFutureProvider.invalidateAll(m_container);
    co_return stored;
}

QCoro::Task<Cashup> CashupService::addCashup(Register reg, std::optional<QString> note, CashupCounts counts,
                                             CashCounts cash, std::optional<CashupCounts> expected)
{
    // No Counted is passed, so lateCashupPayments gives an empty list for cash-ups made this way.
    QCoro::Task<Cashup> closing = close(newCashup(reg, std::move(note), counts, std::move(cash), expected));
    co_return co_await std::move(closing);
}

QCoro::Task<Cashup> CashupService::amendCashup(Cashup cashup, CashCounts cash, CashupCounts counts, QString note,
                                               QString reason)
{
    // User and staff member are read once, before the first co_await, so that every attempt is
    // signed by the same person even if the session changes meanwhile. sameCorrection relies on
    // this when it compares byId.
    const AppUser user = cashupSignedInUser(m_container);
    const std::optional<QString> staffId = m_container.read(currentStaffIdProvider);
    const Clock& clock = m_container.read(clockProvider);
    const CorrectionInputs wanted{std::move(cash), counts, std::move(note)};

    Cashup base = cashup;
    Cashup amended = base.amend(user.id, user.actingName(), wanted.cash, wanted.counts, wanted.note, reason, staffId, clock);
    // Nothing differs, so this returns before any store call, audit entry or invalidation.
    if (amended == base)
        co_return cashup;
    // Our own changes, against the copy the caller read; kept for every new attempt.
    const CashupAmendment ours = amended.amendments.last();

    // Read for each call: the provider is rebuilt when the site changes.
    const auto cashups = [this]() -> CashupRemoteRepository& { return m_container.read(cashupRemoteRepositoryProvider); };
    std::optional<Cashup> stored;
    // With three attempts, a conflict on the first or second fetches the cash-up again and
    // rebuilds the correction; a conflict on the third is thrown to the caller. Other exceptions
    // are not caught and end the correction at once.
    for (int attempt = 1; !stored; ++attempt) {
        bool changedElsewhere = false;
        try {
            stored = co_await cashups().replaceCashup(amended, user.id);
        } catch (const CashupChangedException&) {
            if (attempt >= kCorrectionAttempts)
                throw;
            // C++ does not allow co_await inside a catch handler, so the flag carries the conflict
            // out to the fetch below.
            changedElsewhere = true;
        }
        if (!changedElsewhere)
            break;
        const std::optional<Cashup> fresh = co_await cashups().fetchCashup(cashup.siteId, cashup.id, cashup.timestamp, true);
        if (!fresh)
            throw AppException(QStringLiteral("The cash-up was deleted on another device."));
        // From here `base` is the other writer's copy. Amending it, not the caller's cash-up, is
        // what keeps their correction in place.
        base = *fresh;
        const CorrectionInputs again = reappliedOver(base, ours, wanted);
        amended = base.amend(user.id, user.actingName(), again.cash, again.counts, again.note, reason, staffId, clock);
        if (amended == base) {
            // Made already: by another writer, or by our own earlier try whose answer was lost.
            // Either way what the screens show is stale; only our own try still lacks its audit.
            const bool oursStored = !base.amendments.isEmpty() && sameCorrection(base.amendments.last(), ours);
            // If the last amendment is not ours, the other writer reached the same values and we
            // stored nothing, so no audit entry is made in our name.
            if (oursStored)
                co_await auditCorrection(m_container, base, reason);
            invalidateCashup(m_container, cashup);
            co_return base;
        }
    }

    co_await auditCorrection(m_container, *stored, reason);
    invalidateCashup(m_container, cashup);
    co_return *stored;
}

QCoro::Task<QList<Cashup>> currentSiteCashups(Ref& ref)
{
    // Watched, so a change of site runs this again; the repository is only read for the call.
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId)
        throw NoActiveSiteException(QStringLiteral("No active site"));
    co_return co_await ref.read(cashupRemoteRepositoryProvider).fetchCashups(*siteId);
}

QCoro::Task<QList<CartPayment>> lateCashupPayments(Ref& ref, const CashupKey& key)
{
    // Until the cash-up has settled, the function waits instead of reporting an empty list, which
    // would look like "no late payments". The payments list below is handled the same way.
    const std::optional<Cashup>* read = settled(ref.watch(cashupFutureProvider(key)));
    if (!read) {
        co_await untilReplaced(ref);
        co_return QList<CartPayment>{};
    }
    const std::optional<Cashup>& cashup = *read;
    // The counted ids, the session start and the register id are all needed to find and compare
    // payments; without any one of them the answer is empty.
    if (!cashup || !cashup->counted || !cashup->from || !cashup->regId)
        co_return QList<CartPayment>{};
    const QTimeZone zone = ref.read(clockProvider).timeZone();
    const std::optional<QDateTime> from = DateTimeTz::tryParseToSame(*cashup->from, zone);
    const std::optional<QDateTime> to = DateTimeTz::tryParseToSame(cashup->timestamp, zone);
    // A time that cannot be parsed also gives an empty list, not an error.
    if (!from || !to)
        co_return QList<CartPayment>{};
    const QList<CartPayment>* stored =
        settled(ref.watch(paymentsListFutureProvider(PaymentsRange{*cashup->regId, *from, *to})));
    if (!stored) {
        co_await untilReplaced(ref);
        co_return QList<CartPayment>{};
    }
    const QSet<QString> counted(cashup->counted->begin(), cashup->counted->end());
    QList<CartPayment> late;
    // With p1 and p2 counted and p1, p2 and p3 stored, p3 is late unless it is pending. A payment
    // without a type differs from pending, so it is kept, and latePaymentsText calls it "other".
    for (const CartPayment& payment : *stored)
        if (payment.type != PaymentType::pending && !counted.contains(payment.id))
            late.append(payment);
    co_return late;
}

QString latePaymentsText(const QList<CartPayment>& payments)
{
    if (payments.isEmpty())
        return {};
    QSet<QString> orders;
    // A list, not a map, so tenders appear in the order they are first met.
    QList<QPair<QString, double>> byTender;
    for (const CartPayment& payment : payments) {
        // Several payments of one order count as one sale: 20 in cash and 10 by card for the same
        // order read "1 sale arrived". A payment without an order counts as a sale of its own,
        // under its own id.
        orders.insert(payment.orderId.value_or(payment.id));
        const QString tender = payment.type
                                   ? dbName(*payment.type).toLower().replace(QLatin1Char('_'), QLatin1Char(' '))
                                   : QStringLiteral("other");
        auto found =
            std::find_if(byTender.begin(), byTender.end(), [&](const auto& entry) { return entry.first == tender; });
        // The amount taken is preferred, then the plain amount, then 0, both for a tender's first
        // payment and for those added to it.
        if (found == byTender.end())
            byTender.append({tender, payment.amountTaken().value_or(payment.amount.value_or(0))});
        else
            found->second += payment.amountTaken().value_or(payment.amount.value_or(0));
    }
    QStringList amounts;
    for (const auto& [tender, amount] : byTender)
        amounts.append(QString::number(amount, 'f', 2) + QLatin1Char(' ') + tender);
    const qsizetype sales = orders.size();
    return (sales == 1 ? QStringLiteral("1 sale arrived") : QStringLiteral("%1 sales arrived").arg(sales))
           + QStringLiteral(" after this register was closed: ") + amounts.join(QStringLiteral(", "));
}

QCoro::Task<QList<Cashup>> currentSiteCashupsAround(Ref& ref, const QDate& day)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId)
        throw NoActiveSiteException(QStringLiteral("No active site"));
    // The day runs from local midnight to the next. addDays moves the calendar date, so a day of
    // 23 or 25 hours at a clock change still ends at midnight.
    const QDateTime start(day, QTime(0, 0), ref.read(clockProvider).timeZone());
    co_return co_await ref.read(cashupRemoteRepositoryProvider).fetchCashupsAround(*siteId, start, start.addDays(1));
}

QCoro::Task<std::optional<Cashup>> currentSiteCashup(Ref& ref, const CashupKey& key)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId)
        throw NoActiveSiteException(QStringLiteral("No active site"));
    // The key holds the id first and the timestamp second; both are strings, so a swap would
    // compile. An empty result passes through to the watchers, and lateCashupPayments treats it as
    // no payments.
    co_return co_await ref.read(cashupRemoteRepositoryProvider).fetchCashup(*siteId, key.first, key.second);
}

}  // namespace brelvo
