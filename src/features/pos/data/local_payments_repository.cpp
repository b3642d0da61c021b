#include "features/pos/data/local_payments_repository.h"

#include <QSet>

#include <memory>

namespace brelvo {

QCoro::Task<std::optional<QString>> LocalPaymentsRepository::insertPayment(const QString& transactionId,
                                                                           const CartPayment& payment)
{
    std::optional<QString> inserted;
    m_database.transaction([&] {
        if (m_database.get(store, transactionId))
            return;
        m_database.put(store, transactionId, payment.toMap());
        inserted = transactionId;
    });
    co_return inserted;
}

QCoro::Task<CartPayment> LocalPaymentsRepository::fetchPayment(const QString& transactionId)
{
    const std::optional<QJsonValue> record = m_database.get(store, transactionId);
    co_return CartPayment::fromMap(record ? record->toObject() : QJsonObject(), m_clock);
}

QCoro::Task<bool> LocalPaymentsRepository::updateApiData(const QString& transactionId, const QString& apiData)
{
    bool updated = false;
    m_database.transaction([&] {
        const std::optional<QJsonValue> record = m_database.get(store, transactionId);
        if (!record)
            return;
        QJsonObject payment = record->toObject();
        payment.insert(QStringLiteral("apiData"), apiData);
        m_database.put(store, transactionId, payment);
        updated = true;
    });
    co_return updated;
}

QCoro::Task<std::optional<QString>> LocalPaymentsRepository::deletePayment(const QString& transactionId)
{
    co_return m_database.remove(store, transactionId) ? std::optional(transactionId) : std::nullopt;
}

QList<CartPayment> LocalPaymentsRepository::paymentsOf(const QString& orderId)
{
    QList<CartPayment> payments;
    for (const Record<QString>& record : m_database.find(store, Finder{Filter::equals("orderId", orderId)}))
        payments.append(CartPayment::fromMap(record.value.toObject(), m_clock));
    return payments;
}

QCoro::Task<QList<CartPayment>> LocalPaymentsRepository::fetchPaymentsByOrderId(const QString& orderId)
{
    co_return paymentsOf(orderId);
}

DocumentDatabase::Subscription LocalPaymentsRepository::watchPayments(
    const QString& orderId, std::function<void(const QList<CartPayment>&)> onPayments)
{
    // A deleted record no longer says its order, so the keys last heard of stand in for it.
    auto keys = std::make_shared<QSet<QString>>();
    for (const Record<QString>& record : m_database.find(store, Finder{Filter::equals("orderId", orderId)}))
        keys->insert(record.key);
    return m_database.onChanges(store.name, [this, orderId, keys, onPayments = std::move(onPayments)](
                                                const QList<RecordChange>& changes) {
        const bool touched = std::any_of(changes.begin(), changes.end(), [&](const RecordChange& change) {
            return keys->contains(change.key.toString())
                   || (change.value && change.value->toObject().value("orderId") == QJsonValue(orderId));
        });
        if (!touched)
            return;
        keys->clear();
        QList<CartPayment> payments;
        for (const Record<QString>& record : m_database.find(store, Finder{Filter::equals("orderId", orderId)})) {
            keys->insert(record.key);
            payments.append(CartPayment::fromMap(record.value.toObject(), m_clock));
        }
        onPayments(payments);
    });
}

}  // namespace brelvo
