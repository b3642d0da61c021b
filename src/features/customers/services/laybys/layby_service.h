#pragma once

// The rules of a layby's life: made from the till's cart, paid off through that cart, cancelled
// while active; and the sync that brings a layby's amount paid up to its order's paid total.
// Every change goes through the layby repository's guarded transactions.

#include "base/clock.h"
#include "base/clock_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/random_source.h"
#include "exceptions/app_exception.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/layby.h"
#include "features/pos/model/cart.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// Refusals of creation, payment and cancellation, with the sentence staff see.
class LaybyValidationException : public AppException {
public:
    using AppException::AppException;
};
class LaybyPaymentException : public AppException {
public:
    using AppException::AppException;
};
class LaybyCancellationException : public AppException {
public:
    using AppException::AppException;
};

class LaybyService {
public:
    LaybyService(ProviderContainer& container, const Clock& clock = Clock::system(),
                 RandomSource& random = RandomSource::secure())
        : m_container(container), m_clock(clock), m_random(random)
    {
    }

    // The new layby of the cart for its customer, or the one the cart's order has already.
    QCoro::Task<Layby> createLayby(Cart cart, Customer customer);
    // Applies `amount` to the layby of `siteId` (else the current site) as the payment
    // `paymentId`, its entry under `entryId` when given (so a second send of it is refused:
    // LaybyPaymentBookedException); gives the entry written.
    QCoro::Task<LaybyTransaction> takePayment(QString laybyId, QString paymentId, std::optional<QString> siteId,
                                              double amount, std::optional<QString> entryId = std::nullopt);
    // Cancels an active layby and unlinks its order in one transaction; gives the cancel entry.
    QCoro::Task<LaybyTransaction> cancelLayby(QString laybyId, std::optional<QString> userId);

private:
    QString newId() const;
    QString utcNow() const;

    ProviderContainer& m_container;
    const Clock& m_clock;
    RandomSource& m_random;
};

class LaybySyncService {
public:
    LaybySyncService(ProviderContainer& container, const Clock& clock = Clock::system())
        : m_container(container), m_clock(clock)
    {
    }

    // Each is true when a payment was applied.
    QCoro::Task<bool> syncLaybyFromPaidTotal(QString laybyId, QString siteId, double paidTotal);
    // Applies each of the order's payments once, keyed by its id, so payments taken on several
    // tills all count; one made before the layby was (counted in it at creation) is passed over.
    // A layby an earlier release paid by totals is brought up to these payments' total instead.
    QCoro::Task<bool> syncLaybyPayments(QString laybyId, std::optional<QString> siteId, QList<CartPayment> payments);
    QCoro::Task<bool> syncLayby(QString laybyId);
    QCoro::Task<bool> syncLaybyFromCart(QString laybyId, QString orderId);

private:
    QCoro::Task<bool> applyDelta(Layby layby, std::optional<QString> siteId, double paidTotal);

    // The payment id of an entry that brought the amount paid up to an order's total.
    static inline const QString syncPaymentPrefix = QStringLiteral("SYNC_");
    // Readings of a layby that another till keeps paying before a queued payment gives up.
    static constexpr int paymentAttempts = 3;

    ProviderContainer& m_container;
    const Clock& m_clock;
};

extern const Provider<LaybyService> laybyServiceProvider;
extern const Provider<LaybySyncService> laybySyncServiceProvider;

}  // namespace brelvo
