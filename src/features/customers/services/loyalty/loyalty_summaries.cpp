/*
 * Groups stamp cards by customer and sorts each group so that the card nearest a reward comes
 * first. buildLoyaltySummaries does the joining and sorting, and nearest depends on that order.
 * The provider at the end feeds it with watched programmes and cards.
 */
#include "features/customers/services/loyalty/loyalty_summaries.h"

#include "base/di/settled.h"
#include "features/customers/data/loyalty_remote_repository.h"

#include <algorithm>

namespace brelvo {

int LoyaltyProgramProgress::remaining() const
{
    // The early return also keeps the bounds of the clamp in order. With a threshold of 10, 7
    // stamps leave 3 and 12 leave 0.
    if (program.threshold < 1)
        return 0;
    return std::clamp(program.threshold - stamps, 0, program.threshold);
}

std::optional<LoyaltyProgramProgress> CustomerLoyaltySummary::nearest() const
{
    if (progress.isEmpty())
        return std::nullopt;
    // Correct only for a sorted list; nothing is compared here.
    return progress.first();
}

QHash<QString, CustomerLoyaltySummary> buildLoyaltySummaries(const QList<LoyaltyProgram>& programs,
                                                             const QList<LoyaltyEnrollment>& enrollments)
{
    QHash<QString, LoyaltyProgram> byId;
    for (const LoyaltyProgram& program : programs)
        byId.insert(program.id, program);
    QHash<QString, CustomerLoyaltySummary> summaries;
    for (const LoyaltyEnrollment& card : enrollments) {
        const auto program = byId.constFind(card.programId);
        // Filtering comes before the map access below, which creates an entry, so no customer ends
        // up with an empty summary.
        if (!card.enrolled || card.stamps < 1 || program == byId.constEnd())
            continue;
        summaries[card.customerId].progress.append(LoyaltyProgramProgress{*program, card.stamps});
    }
    // With thresholds of 10, a card of 12 stamps is ready and goes before one of 9. At equal
    // distance more stamps win, so 8 of 10 precedes 3 of 5.
    const auto before = [](const LoyaltyProgramProgress& a, const LoyaltyProgramProgress& b) {
        if (a.rewardReady() != b.rewardReady())
            return a.rewardReady();
        if (a.remaining() != b.remaining())
            return a.remaining() < b.remaining();
        if (a.stamps != b.stamps)
            return a.stamps > b.stamps;
        return a.program.name.toLower() < b.program.name.toLower();
    };
    // Cards equal in every respect keep the order in which they were read.
    for (CustomerLoyaltySummary& summary : summaries)
        std::stable_sort(summary.progress.begin(), summary.progress.end(), before);
    return summaries;
}

const FutureProvider<QHash<QString, CustomerLoyaltySummary>> customerLoyaltySummariesProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QHash<QString, CustomerLoyaltySummary>> {
        const QList<LoyaltyProgram>* programs = settled(ref.watch(loyaltyProgramsFutureProvider(true)));
        if (!programs) {
            co_await untilReplaced(ref);
            co_return QHash<QString, CustomerLoyaltySummary>{};
        }
        if (programs->isEmpty())
            co_return QHash<QString, CustomerLoyaltySummary>{};
        // Watched only once there are programmes, so without them this provider does not depend on
        // the cards.
        const QList<LoyaltyEnrollment>* cards = settled(ref.watch(siteLoyaltyEnrollmentsFutureProvider));
        if (!cards) {
            co_await untilReplaced(ref);
            co_return QHash<QString, CustomerLoyaltySummary>{};
        }
        co_return buildLoyaltySummaries(*programs, *cards);
    }};

}  // namespace brelvo
