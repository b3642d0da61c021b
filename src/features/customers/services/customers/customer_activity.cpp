/*
 * Merges a customer's account entries and loyalty stamp entries into one list, newest first. The
 * provider watches the account entries, the cards and the programmes, then one stamp ledger per
 * card, and hands them to mergeActivity once all of them have settled. That wraps each entry as an
 * event with its local time and sorts the events. While a read is outstanding, the provider awaits
 * untilReplaced instead of merging a partial list.
 */
#include "features/customers/services/customers/customer_activity.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "utils/date_extensions.h"
#include "utils/instant_order.h"

#include <algorithm>

namespace brelvo {

ActivityEvent ActivityEvent::account(CustomerTransaction entry, const QTimeZone& zone)
{
    // Parsed before the entry is moved into the event; afterwards its timestamp could no longer be
    // relied on.
    const QDateTime at = DateTimeTz::parseToLocal(entry.timestamp, zone);
    return ActivityEvent{.source = ActivitySource::account, .accountTransaction = std::move(entry), .at = at};
}

ActivityEvent ActivityEvent::loyalty(LoyaltyTransaction entry, std::optional<LoyaltyProgram> program,
                                     const QTimeZone& zone)
{
    const QDateTime at = DateTimeTz::parseToLocal(entry.timestamp, zone);
    return ActivityEvent{.source = ActivitySource::loyalty,
                         .loyaltyTransaction = std::move(entry),
                         .program = std::move(program),
                         .at = at};
}

// Takes the id of whichever entry the event carries, or an empty text if it has neither. The merge
// uses it to break ties.
QString ActivityEvent::id() const
{
    if (accountTransaction)
        return accountTransaction->id;
    return loyaltyTransaction ? loyaltyTransaction->id : QString();
}

QList<ActivityEvent> mergeActivity(const QList<CustomerTransaction>& accountEntries,
                                   const QList<LoyaltyTransaction>& loyaltyEntries,
                                   const QHash<QString, LoyaltyProgram>& programsById, const QTimeZone& zone)
{
    QList<ActivityEvent> events;
    events.reserve(accountEntries.size() + loyaltyEntries.size());
    for (const CustomerTransaction& entry : accountEntries)
        events.append(ActivityEvent::account(entry, zone));
    for (const LoyaltyTransaction& entry : loyaltyEntries) {
        // An entry whose programme is not in the map is still listed, just without a programme.
        const auto program = programsById.constFind(entry.programId);
        events.append(ActivityEvent::loyalty(
            entry, program == programsById.constEnd() ? std::nullopt : std::optional<LoyaltyProgram>(*program), zone));
    }
    // The ties' order first; the stable sort by instant keeps it.
    std::stable_sort(events.begin(), events.end(), [](const ActivityEvent& a, const ActivityEvent& b) {
        // For entries at the same instant, account entries come before loyalty ones, and within
        // one source the greater id comes first: "b" before "a". The result therefore does not
        // depend on the order in which the entries arrived.
        if (a.source != b.source)
            return a.source == ActivitySource::account;
        return b.id() < a.id();
    });
    sortByInstant(events, [](const ActivityEvent& event) { return std::optional<qint64>(event.at.toMSecsSinceEpoch()); },
                  Qt::DescendingOrder);
    return events;
}

const FutureProviderFamily<QList<ActivityEvent>, QString> customerActivityProvider{
    AutoDispose, [](Ref& ref, const QString& customerId) -> QCoro::Task<QList<ActivityEvent>> {
        // Every read is watched before any is waited for, so they all start at once.
        const QList<CustomerTransaction>* account = settled(ref.watch(customerTransactionsFutureProvider(customerId)));
        const QList<LoyaltyEnrollment>* cards = settled(ref.watch(customerLoyaltyEnrollmentsFutureProvider(customerId)));
        const QList<LoyaltyProgram>* programs = settled(ref.watch(loyaltyProgramsFutureProvider(true)));
        // A null pointer means a read that has not settled. This is noted in a flag rather than
        // returned on at once, so that the ledgers below are still watched when the cards are
        // already there.
        bool waiting = !account || !cards || !programs;
        QList<LoyaltyTransaction> loyaltyEntries;
        // The ledgers to watch are known only from the cards. A customer without cards adds none
        // and is not kept waiting for them.
        if (cards) {
            for (const LoyaltyEnrollment& card : *cards) {
                const QList<LoyaltyTransaction>* entries =
                    settled(ref.watch(loyaltyTransactionsFutureProvider(qMakePair(customerId, card.programId))));
                // The loop goes on after a missing ledger, so the remaining ones are watched in
                // the same run and not one after another.
                if (!entries)
                    waiting = true;
                else
                    loyaltyEntries += *entries;
            }
        }
        if (waiting) {
            co_await untilReplaced(ref);
            // Only gives the coroutine a value of its type; this empty list does not mean that the
            // customer has no activity.
            co_return QList<ActivityEvent>{};
        }
        QHash<QString, LoyaltyProgram> programsById;
        for (const LoyaltyProgram& program : *programs)
            programsById.insert(program.id, program);
        // Both pointers are set here, since a null one would have raised the waiting flag and left
        // above.
        co_return mergeActivity(*account, loyaltyEntries, programsById, ref.read(clockProvider).timeZone());
    }};

}  // namespace brelvo
