#pragma once

// Orders in the cloud table: the order item, one row per payment, and an account's ledger entry
// with its balance, written together; reads of one order or a time range, and the small field
// updates other features make on an order item.

#include "features/customers/model/customer_transaction.h"
#include "features/pos/model/cart.h"
#include "utils/dynamo_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// The signed-in user as the ledger and the edit stamps name them.
struct OrderWriter {
    QString id{};
    QString name{};
};

class CartsRemoteRepository {
public:
    static constexpr const char* paymentPrefix = "PAYMENT#";

    CartsRemoteRepository(DynamoService table, std::function<OrderWriter()> writer, const Clock& clock,
                          std::function<std::optional<QString>()> currentSiteId = {});

    static QString pk(const QString& siteId) { return QStringLiteral("SITE#") + siteId; }
    static QString makePaymentSk(const CartPayment& payment);
    static Cart cartFromDdb(const QJsonObject& item);   // tagged attributes
    static QJsonObject staticToDdb(const Cart& cart, const QString& siteId);   // without the upload stamp
    // Throws "Missing regId" for a payment without a register.
    static QList<QJsonObject> paymentRows(const QJsonObject& orderItem);
    static std::optional<QString> paymentKind(const std::optional<QString>& storedType);
    static CartPayment paymentFromRow(const QJsonObject& row);   // tagged attributes

    // The whole order, its payment rows, the removal of `removedPayments`' rows and, with an
    // entry, the entry and the balance moved by it. Gives the order as stored.
    QCoro::Task<Cart> upsertCart(Cart cart, std::optional<CustomerTransaction> entry,
                                 QList<CartPayment> removedPayments, QString siteId);
    QCoro::Task<std::optional<Cart>> fetchCart(QString cartId, std::optional<QString> siteId = std::nullopt);
    QCoro::Task<QList<Cart>> fetchCarts(QPair<QDateTime, QDateTime> range, QString siteId);
    QCoro::Task<void> deleteCart(QString cartId, QString siteId);

    // The "edit" this device last read or wrote for an order, if any.
    std::optional<QString> knownEdit(const QString& cartId) const { return m_known.value(cartId).edit; }

private:
    struct Known {
        std::optional<QString> edit{};
        std::optional<Cart> cart{};
    };
    QString requireSite(const std::optional<QString>& siteId) const;
    QString uploadStamp() const;
    void remember(const Cart& stored);

    DynamoService m_table;
    std::function<OrderWriter()> m_writer;
    const Clock& m_clock;
    std::function<std::optional<QString>()> m_currentSiteId;
    QHash<QString, Known> m_known;
};

}  // namespace brelvo
