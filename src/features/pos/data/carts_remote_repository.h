#pragma once

// Orders in the cloud table: the order item, one row per payment, and an account's ledger entry
// with its balance, written together; reads of one order or a time range, and the small field
// updates other features make on an order item.

#include "features/customers/model/customer_transaction.h"
#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/model/cart.h"
#include "utils/dynamo_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// The signed-in user as the ledger and the edit stamps name them.
struct OrderWriter {
    QString id{};
    QString name{};
};

// An order that no later attempt can write either (a payment without a register, an account
// entry id without its time part). Nothing of it was sent.
class OrderNotWritableException : public AppException {
public:
    using AppException::AppException;
};

// What a status change stamps beside "stat"; each is written only when given.
// Another till accepted or rejected the order first.
class OrderAlreadyDecidedException : public AppException {
public:
    OrderAlreadyDecidedException() : AppException(QStringLiteral("this order was already decided on another till.")) {}
};

// What a queued copy of an order carries beside the order, so that its write merges it with the
// stored order as the till meant, whichever writer sends it (one that knows nothing of earlier
// sends after a restart included). The "edit" the copy was built on is the order's own
// `lastEdit`.
struct OrderEdit {
    // The fields that another till or a field update also writes, as this copy changed them
    // against the device's copy it was made from: of `statusField`, `kitchenField`, `laybyField`.
    // None: what this writer last saw of the order decides (a direct write).
    std::optional<QStringList> changed{};
    // Payments taken off: their rows are deleted and a stored copy of them is not kept.
    QList<CartPayment> removedPayments{};
    // The account entries the write books (each once) and moves their customers' balances by.
    QList<CustomerTransaction> entries{};
    // The lines this copy added or changed and those it took off, by id, against the copy it was
    // made from: the stored order keeps every other line, another till's included. None: each line
    // of the copy is its own and none was taken off (a change queued before lines were merged).
    struct LineChanges {
        QStringList put{};
        QStringList removed{};
        bool operator==(const LineChanges&) const = default;
    };
    std::optional<LineChanges> lines{};

    static inline const QString statusField = QStringLiteral("stat");
    static inline const QString kitchenField = QStringLiteral("kit");
    static inline const QString laybyField = QStringLiteral("laybyId");
    // Which of those fields differ between two copies of one order.
    static QStringList changedBetween(const Cart& before, const Cart& after);
    static LineChanges linesBetween(const QList<CartItem>& before, const QList<CartItem>& after);
};

// The table refused an order write as one that can never be written as it stands (an invalid
// request); nothing of it was written.
class OrderRefusedException : public OrderNotWritableException {
public:
    using OrderNotWritableException::OrderNotWritableException;
};

struct OrderStatusStamps {
    std::optional<QString> acceptedAt{};
    std::optional<QString> acceptedBy{};
    std::optional<QString> rejectReason{};
    std::optional<QString> rejectedAt{};

    bool operator==(const OrderStatusStamps&) const = default;
};

class CartsRemoteRepository {
public:
    static constexpr const char* paymentPrefix = "PAYMENT#";
    static constexpr std::chrono::seconds pollGap{10};
    // Conflicting writes of one order before a send gives up and is tried again later.
    static constexpr int kMaxConflicts = 8;

    // The orders whose last read or written copy the writer keeps; an order it no longer keeps
    // is written on the condition of its own edit stamp and, when refused, read again and merged.
    static constexpr int kKeptOrders = 256;

    // `currentSiteId` names the site of the reads and field updates.
    CartsRemoteRepository(DynamoService table, std::function<OrderWriter()> writer, Clock& clock,
                          std::function<std::optional<QString>()> currentSiteId = {}, int keptOrders = kKeptOrders);

    static QString pk(const QString& siteId) { return QStringLiteral("SITE#") + siteId; }
    static QString makePaymentSk(const CartPayment& payment);
    static Cart cartFromDdb(const QJsonObject& item);   // tagged attributes
    static Cart cartFromRecord(const QJsonObject& map);   // the record form
    static QJsonObject staticToDdb(const Cart& cart, const QString& siteId);   // without the upload stamp
    // Throws OrderNotWritableException "Missing regId" for a payment without a register.
    static QList<QJsonObject> paymentRows(const QJsonObject& orderItem);
    static std::optional<QString> paymentKind(const std::optional<QString>& storedType);
    static CartPayment paymentFromRow(const QJsonObject& row);   // tagged attributes

    // The whole order (each payment once), its payment rows, the removal of the removed
    // payments' rows and each account entry (booked once, its customer's balance moved by it,
    // the customer required) into `siteId`'s partition. It lands only on the version of the order
    // this device last saw, else on the one its copy was built on; another till's payments and
    // field updates are merged in first. Gives the order as stored. Throws
    // OrderNotWritableException for an order no attempt can write.
    QCoro::Task<Cart> upsertCart(Cart cart, OrderEdit edit, QString siteId, CancellationToken cancel = {});
    QCoro::Task<Cart> upsertCart(Cart cart, std::optional<CustomerTransaction> entry,
                                 QList<CartPayment> removedPayments, QString siteId, CancellationToken cancel = {});
    QCoro::Task<std::optional<Cart>> fetchCart(QString cartId, std::optional<QString> siteId = std::nullopt);
    // Newest first; only orders whose id's time lies in the range.
    QCoro::Task<QList<Cart>> fetchCarts(QPair<QDateTime, QDateTime> range, QString siteId);
    // Reads at once, then `pollGap` after each read ends, while `isActive` holds and the
    // subscription lives; a failed read is an error to the listener and polling goes on.
    CartListStream watchCarts(QPair<QDateTime, QDateTime> range, std::function<bool()> isActive, QString siteId);
    // The register's payment rows of the current site, newest first.
    QCoro::Task<QList<CartPayment>> fetchPayments(QString registerId, QPair<QDateTime, QDateTime> range);
    // The field updates of the current site's order; an order that is not there fails them.
    // With `onlyWhileSubmitted` the status changes only while the stored one is still
    // "submitted"; otherwise OrderAlreadyDecidedException, and nothing is written.
    QCoro::Task<void> updateOrderStatus(QString cartId, OrderStatus status, OrderStatusStamps stamps = {},
                                        bool onlyWhileSubmitted = false);
    QCoro::Task<void> updateKitchenCopy(QString cartId, QList<CartItem> lines);
    QCoro::Task<void> unlinkLayby(QString cartId);
    // The update of `unlinkLayby` for a caller's own transaction: the current site's order,
    // stamped, only while it is stored. Throws "No site selected" without a site.
    TransactUpdate unlinkLaybyUpdate(const QString& cartId) const;
    QCoro::Task<void> deleteCart(QString cartId, QString siteId, CancellationToken cancel = {});

    // The "edit" this device last read or wrote for an order, if any.
    std::optional<QString> knownEdit(const QString& cartId) const { return m_known.value(cartId).edit; }

private:
    struct Known {
        std::optional<QString> edit{};
        std::optional<Cart> stored{};   // the order as last read or written
        std::optional<Cart> prior{};    // the device's copy that stored copy grew from
        quint64 used = 0;               // when it was last kept: the least recent goes first
    };
    QList<QJsonObject> ledgerRows(const QList<CustomerTransaction>& entries, const QString& orderId,
                                  const QString& siteId) const;
    static QCoro::Task<QList<Cart>> queryCarts(DynamoService table, QPair<QDateTime, QDateTime> range, QString siteId);
    QCoro::Task<void> pollCarts(QPair<QDateTime, QDateTime> range, std::function<bool()> isActive, QString siteId,
                                CartListListener listener, CancellationToken listening);
    QCoro::Task<void> updateOrder(QString cartId, QString expression, QJsonObject names, QJsonObject values,
                                  std::optional<QString> siteId = std::nullopt,
                                  QString condition = QStringLiteral("attribute_exists(pk)"));
    QJsonObject ledgerRow(const CustomerTransaction& entry, const QString& orderId, const QString& siteId) const;
    QString requireSite(const std::optional<QString>& siteId) const;
    QString uploadStamp() const;
    void remember(const Cart& stored);
    void remember(const QList<Cart>& read);  // a list read, in its order
    void keep(const QString& cartId, Known known);

    DynamoService m_table;
    std::function<OrderWriter()> m_writer;
    Clock& m_clock;
    std::function<std::optional<QString>()> m_currentSiteId;
    QHash<QString, Known> m_known;
    int m_keptOrders;
    quint64 m_uses = 0;
    TaskScope m_tasks;  // last: its token says whether the repository may still be touched
};

// The application's: its cloud table, the signed-in user and the clock; reads and field updates
// go to the site `currentSiteId` names.
std::shared_ptr<CartsRemoteRepository> makeCartsRemoteRepository(ProviderContainer& container,
                                                                 std::function<std::optional<QString>()> currentSiteId);

// Rebuilt with the current site id.
extern const Provider<CartsRemoteRepository> cartsRemoteRepositoryProvider;

}  // namespace brelvo
