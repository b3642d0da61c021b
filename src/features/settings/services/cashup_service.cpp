#include "features/settings/services/cashup_service.h"

#include "core/audit/audit_service.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/session/session_actor.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/site_service.h"
#include "utils/date_extensions.h"
#include "utils/id_gen.h"

#include <QJsonObject>
#include <QSet>

namespace brelvo {

namespace {

// The staff member at the till closes the register, not the account it is signed in to.
QString actingName(ProviderContainer& container, const AppUser& user)
{
    const std::optional<SessionActor> actor = container.read(sessionActorProvider);
    return actor && !actor->actorName.isEmpty() ? actor->actorName : user.actingName();
}

AppUser cashupSignedInUser(ProviderContainer& container)
{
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
    if (!cashInputs)
        counts.totalCash = theirs.totalCash;
    if (!cardInputs)
        counts.totalCard = theirs.totalCard;
    return CorrectionInputs{
        .cash = changed.contains(cashupFieldKey(CashupField::cashUnits)) ? wanted.cash : fresh.cash,
        .counts = counts,
        .note = changed.contains(cashupFieldKey(CashupField::note)) ? wanted.note : fresh.note.value_or(QString())};
}

bool sameCorrection(const CashupAmendment& stored, const CashupAmendment& ours)
{
    return stored.byId == ours.byId && stored.reason == ours.reason && stored.changes == ours.changes;
}

QCoro::Task<void> auditCorrection(ProviderContainer& container, const Cashup& stored, const QString& reason)
{
    // Named, not a temporary of the co_await: g++ 12 mishandles an initializer list there.
    QJsonObject details;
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
    container.invalidate(cashupFutureProvider(CashupKey{cashup.id, cashup.timestamp}));
    container.invalidate(cashupsListFutureProvider);
}

}  // namespace

Cashup CashupService::newCashup(const Register& reg, std::optional<QString> note, CashupCounts counts, CashCounts cash,
                                std::optional<CashupCounts> expected) const
{
    const AppUser user = cashupSignedInUser(m_container);
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    if (!site || !*site)
        throw NoActiveSiteException(QStringLiteral("No active site"));
    if (!reg.isOpen())
        throw RegisterNotOpenException(reg.name);
    const RegisterState& opened = *reg.state;
    const Clock& clock = m_container.read(clockProvider);
    return Cashup{.id = timeOrderedId(clock),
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
                  .amendments = {},
                  .edit = std::nullopt};
}

QCoro::Task<Cashup> CashupService::addCashup(Register reg, std::optional<QString> note, CashupCounts counts,
                                             CashCounts cash, std::optional<CashupCounts> expected)
{
    Cashup cashup = newCashup(reg, std::move(note), counts, std::move(cash), expected);
    QCoro::Task<Cashup> closing = m_container.read(siteServiceProvider).closeRegister(std::move(cashup), counts.cash);
    Cashup stored = co_await std::move(closing);
    m_container.invalidate(cashupsListFutureProvider);
    co_return stored;
}

QCoro::Task<Cashup> CashupService::amendCashup(Cashup cashup, CashCounts cash, CashupCounts counts, QString note,
                                               QString reason)
{
    const AppUser user = cashupSignedInUser(m_container);
    const std::optional<QString> staffId = m_container.read(currentStaffIdProvider);
    const Clock& clock = m_container.read(clockProvider);
    const CorrectionInputs wanted{std::move(cash), counts, std::move(note)};

    Cashup base = cashup;
    Cashup amended = base.amend(user.id, user.actingName(), wanted.cash, wanted.counts, wanted.note, reason, staffId, clock);
    if (amended == base)
        co_return cashup;
    // Our own changes, against the copy the caller read; kept for every new attempt.
    const CashupAmendment ours = amended.amendments.last();

    // Read for each call: the provider is rebuilt when the site changes.
    const auto cashups = [this]() -> CashupRemoteRepository& { return m_container.read(cashupRemoteRepositoryProvider); };
    std::optional<Cashup> stored;
    for (int attempt = 1; !stored; ++attempt) {
        bool changedElsewhere = false;
        try {
            stored = co_await cashups().replaceCashup(amended, user.id);
        } catch (const CashupChangedException&) {
            if (attempt >= kCorrectionAttempts)
                throw;
            changedElsewhere = true;
        }
        if (!changedElsewhere)
            break;
        const std::optional<Cashup> fresh = co_await cashups().fetchCashup(cashup.siteId, cashup.id, cashup.timestamp, true);
        if (!fresh)
            throw AppException(QStringLiteral("The cash-up was deleted on another device."));
        base = *fresh;
        const CorrectionInputs again = reappliedOver(base, ours, wanted);
        amended = base.amend(user.id, user.actingName(), again.cash, again.counts, again.note, reason, staffId, clock);
        if (amended == base) {
            // Made already: by another writer, or by our own earlier try whose answer was lost.
            // Either way what the screens show is stale; only our own try still lacks its audit.
            const bool oursStored = !base.amendments.isEmpty() && sameCorrection(base.amendments.last(), ours);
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
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId)
        throw NoActiveSiteException(QStringLiteral("No active site"));
    co_return co_await ref.read(cashupRemoteRepositoryProvider).fetchCashups(*siteId);
}

QCoro::Task<std::optional<Cashup>> currentSiteCashup(Ref& ref, const CashupKey& key)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId)
        throw NoActiveSiteException(QStringLiteral("No active site"));
    co_return co_await ref.read(cashupRemoteRepositoryProvider).fetchCashup(*siteId, key.first, key.second);
}

}  // namespace brelvo
