#pragma once

#include "base/di/provider_family.h"
#include "features/pos/model/cart_payment.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>

namespace brelvo {

// A register's payments from `start`'s second to `end`'s, both included.
struct PaymentsRange {
    QString registerId;
    QDateTime start;
    QDateTime end;

    bool operator==(const PaymentsRange&) const = default;
};

inline size_t qHash(const PaymentsRange& range, size_t seed = 0)
{
    return qHashMulti(seed, range.registerId, range.start, range.end);
}

QCoro::Task<QList<CartPayment>> paymentsListFuture(Ref& ref, const PaymentsRange& range);

// The payments of that register at the current site, newest first, from the payment rows.
inline const FutureProviderFamily<QList<CartPayment>, PaymentsRange> paymentsListFutureProvider{
    AutoDispose, [](Ref& ref, const PaymentsRange& range) { return paymentsListFuture(ref, range); }};

}  // namespace brelvo
