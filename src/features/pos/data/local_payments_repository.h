#pragma once

#include "base/clock.h"
#include "base/di/provider.h"
#include "core/storage/document_database.h"
#include "features/pos/model/cart_payment.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// Card payments waiting for their terminal's answer, under the terminal's transaction id, so that
// a payment in doubt survives a restart.
class LocalPaymentsRepository {
public:
    static inline const StringStore store{QStringLiteral("payments_store")};

    explicit LocalPaymentsRepository(DocumentDatabase& database, const Clock& clock = Clock::system())
        : m_database(database), m_clock(clock)
    {
    }

    // The key, or none when a record already had it (the first record stays as it was).
    QCoro::Task<std::optional<QString>> insertPayment(const QString& transactionId, const CartPayment& payment);
    // Without a record: what an empty record reads as.
    QCoro::Task<CartPayment> fetchPayment(const QString& transactionId);
    // The terminal's newer JSON in place of the record's; false when there is no record.
    QCoro::Task<bool> updateApiData(const QString& transactionId, const QString& apiData);
    // The key, or none when there was no record.
    QCoro::Task<std::optional<QString>> deletePayment(const QString& transactionId);
    QCoro::Task<QList<CartPayment>> fetchPaymentsByOrderId(const QString& orderId);
    // The order's pending payments again after every change of the store.
    [[nodiscard]] DocumentDatabase::Subscription watchPayments(const QString& orderId,
                                                               std::function<void(const QList<CartPayment>&)> onPayments);

private:
    QList<CartPayment> paymentsOf(const QString& orderId);

    DocumentDatabase& m_database;
    const Clock& m_clock;
};

inline const Provider<LocalPaymentsRepository> localPaymentsRepositoryProvider{
    MustOverride{"LocalPaymentsRepository must be created at start-up"}};

}  // namespace brelvo
