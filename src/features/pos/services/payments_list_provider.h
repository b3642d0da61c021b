#pragma once

#include "core/di/provider_family.h"
#include "exceptions/provider_not_overridden_exception.h"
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

// The payments of that register at the current site, newest first. Until the payments are
// read from the table it fails, so a session's takings are never shown as nothing.
inline const FutureProviderFamily<QList<CartPayment>, PaymentsRange> paymentsListFutureProvider{
    AutoDispose, [](Ref&, const PaymentsRange&) -> QCoro::Task<QList<CartPayment>> {
        throw ProviderNotOverriddenException(QStringLiteral("The register's payments cannot be read yet"));
        co_return {};
    }};

}  // namespace brelvo
