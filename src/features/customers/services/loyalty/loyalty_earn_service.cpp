/*
 * Books a completed order's loyalty stamps for the customer on its account. It reads the site's
 * programmes and the customer's cards, drops the programmes the customer has left, lets
 * LoyaltyEarnCalculator work out the stamps, then writes one earn per programme in turn. An order
 * without an account, or with no programme to take part in, ends early with an empty result and no
 * write.
 */
#include "features/customers/services/loyalty/loyalty_earn_service.h"

#include "base/clock_provider.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "features/customers/services/loyalty/loyalty_earn_calculator.h"
#include "utils/log_categories.h"

#include <QHash>

namespace brelvo {

QCoro::Task<QList<LoyaltyEarnOutcome>> LoyaltyEarnService::earnForCompletedOrder(Cart cart, QString siteId,
                                                                                 std::optional<QString> userId)
{
    QList<LoyaltyEarnOutcome> outcomes;
    if (!cart.account)
        co_return outcomes;
    // The rest of the body uses this local reference, so after a suspension it no longer goes
    // through the service object.
    ProviderContainer& container = m_container;
    // Read afresh for each step: a change of site makes the repository again.
    const auto repository = [&container]() -> LoyaltyRemoteRepository& { return container.read(loyaltyRemoteRepositoryProvider); };
    QCoro::Task<QList<LoyaltyProgram>> readingPrograms = repository().fetchPrograms(true, siteId);
    const QList<LoyaltyProgram> programs = co_await std::move(readingPrograms);
    if (programs.isEmpty())
        co_return outcomes;
    const QString customerId = cart.account->id;
    QCoro::Task<QList<LoyaltyEnrollment>> readingCards = repository().fetchCustomerEnrollments(customerId, siteId);
    const QList<LoyaltyEnrollment> cards = co_await std::move(readingCards);
    // Should two cards name the same programme, the later one read replaces the earlier.
    QHash<QString, LoyaltyEnrollment> cardByProgram;
    for (const LoyaltyEnrollment& card : cards)
        cardByProgram.insert(card.programId, card);

    QList<LoyaltyProgram> taking;
    for (const LoyaltyProgram& program : programs) {
        // Having no card counts as taking part, so a first order can earn; only a card with
        // `enrolled` off keeps its programme out.
        const auto card = cardByProgram.constFind(program.id);
        if (card == cardByProgram.constEnd() || card->enrolled)
            taking.append(program);
    }
    if (taking.isEmpty())
        co_return outcomes;

    const QList<LoyaltyEarnResult> results =
        LoyaltyEarnCalculator::calculate(cart.items, LoyaltyEarnCalculator::cartDiscountPercent(cart), taking);
    const Clock& clock = container.read(clockProvider);
    for (const LoyaltyEarnResult& result : results) {
        // A card at 7 with 2 earned gives 9. Without a card, the count starts from a default-made
        // enrollment. The cards were read once before the loop, so this total rests on that
        // reading.
        const int stampsAfter = cardByProgram.value(result.program.id).stamps + result.stamps;
        LoyaltyTransaction entry = LoyaltyTransaction::earn(customerId, result.stamps, cart.id, result.program.id,
                                                            stampsAfter, userId,
                                                            clock.now().toUTC().toString(Qt::ISODateWithMs));
        // Each write is awaited before the next begins, so an exception here leaves the later
        // programmes unwritten.
        QCoro::Task<LoyaltyWriteOutcome> writing = repository().earn(std::move(entry), siteId);
        const LoyaltyWriteOutcome written = co_await std::move(writing);
        // Only stamps booked by this call are reported: a repeat of an order already booked in
        // full returns an empty list.
        if (written == LoyaltyWriteOutcome::written) {
            outcomes.append(LoyaltyEarnOutcome{result.program.id, result.stamps, stampsAfter});
        } else {
            qCInfo(lcCustomers).noquote() << QStringLiteral("LoyaltyEarnService: earn skipped for ") + result.program.id
                                                 + QStringLiteral(": already booked");
        }
    }
    co_return outcomes;
}

}  // namespace brelvo
