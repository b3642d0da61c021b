#pragma once

// The one stamp card worth showing on each customer's card in the customers list (a reward
// that is ready, else the card closest to one) and how many other cards the customer holds.

#include "base/di/future_provider.h"
#include "features/customers/model/loyalty.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct LoyaltyProgramProgress {
    LoyaltyProgram program{};
    int stamps = 0;   // banked, at least 1

    // Stamps still missing for a reward; 0 for a programme without a threshold.
    int remaining() const;
    bool rewardReady() const { return program.threshold >= 1 && stamps >= program.threshold; }
};

struct CustomerLoyaltySummary {
    QList<LoyaltyProgramProgress> progress{};   // ready first, then fewest missing, most stamps, name

    std::optional<LoyaltyProgramProgress> nearest() const;
    int otherCount() const { return progress.isEmpty() ? 0 : static_cast<int>(progress.size()) - 1; }
    bool isEmpty() const { return progress.isEmpty(); }
};

// By customer id; only customers with at least one enrolled card of a given programme holding
// a stamp.
QHash<QString, CustomerLoyaltySummary> buildLoyaltySummaries(const QList<LoyaltyProgram>& programs,
                                                             const QList<LoyaltyEnrollment>& enrollments);

// The summaries of every customer of the current site, from the active programmes and the
// site's cards (not read when no programme is active); rebuilt when either is read again.
extern const FutureProvider<QHash<QString, CustomerLoyaltySummary>> customerLoyaltySummariesProvider;

}  // namespace brelvo
