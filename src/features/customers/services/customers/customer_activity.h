#pragma once

// A customer's history in one list: the account ledger and the stamp ledger of every card,
// newest first.

#include "base/di/future_provider.h"
#include "base/di/provider_family.h"
#include "features/customers/model/customer_transaction.h"
#include "features/customers/model/loyalty.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

enum class ActivitySource { account, loyalty };

struct ActivityEvent {
    ActivitySource source = ActivitySource::account;
    std::optional<CustomerTransaction> accountTransaction{};
    std::optional<LoyaltyTransaction> loyaltyTransaction{};
    std::optional<LoyaltyProgram> program{};   // none when not among the shop's active programmes
    QDateTime at{};                            // local time

    // Throw FormatException when the entry's time is no date.
    static ActivityEvent account(CustomerTransaction entry, const QTimeZone& zone);
    static ActivityEvent loyalty(LoyaltyTransaction entry, std::optional<LoyaltyProgram> program, const QTimeZone& zone);
    // The account entry's id, else the loyalty entry's.
    QString id() const;
};

// Newest instant first; at one instant an account entry before a loyalty one, then the larger
// id first (ids start with their creation time).
QList<ActivityEvent> mergeActivity(const QList<CustomerTransaction>& accountEntries,
                                   const QList<LoyaltyTransaction>& loyaltyEntries,
                                   const QHash<QString, LoyaltyProgram>& programsById, const QTimeZone& zone);

// One customer's merged history, by customer id; rebuilt when any ledger is read again.
extern const FutureProviderFamily<QList<ActivityEvent>, QString> customerActivityProvider;

}  // namespace brelvo
