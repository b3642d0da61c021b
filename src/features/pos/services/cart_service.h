#pragma once

// The one writer of the device's current cart. Every change runs one at a time, is written to the
// local record, queued for upload with any account entry, and told to stock posting; screens
// read the cart back from the local record through `cartProvider`.

#include "base/async/serial_queue.h"
#include "base/async/task_scope.h"
#include "core/audit/audit_event.h"
#include "base/di/provider_container.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/customer_transaction.h"
#include "features/customers/model/voucher.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/model/cart.h"
#include "features/tables/model/restaurant_table.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace brelvo {

// Where a payment goes and the cash-out taken with it.
struct PaymentTarget {
    std::optional<QString> toCartId{};   // else the payment's own order id; else the current cart
    std::optional<double> cashout{};
};

// What issuing a sale's gift vouchers gave.
struct GiftVoucherIssue {
    QList<Voucher> issued{};
    int queued = 0;   // handed to the offline queue

    bool operator==(const GiftVoucherIssue&) const = default;
};

class CartService {
public:
    static constexpr std::chrono::seconds orderReadTimeout{8};
    static constexpr std::chrono::seconds customerReadTimeout{6};
    static constexpr std::chrono::seconds voucherIssueTimeout{15};

    explicit CartService(ProviderContainer& container);
    CartService(const CartService&) = delete;
    CartService& operator=(const CartService&) = delete;

    // Lines. Refused on a layby order or while a card payment waits at the terminal.
    // `typedPrice`: the amount staff typed for the line's price (an amount option), audited as
    // a price override.
    QCoro::Task<void> addItem(CartItem item, std::optional<double> typedPrice = std::nullopt);
    QCoro::Task<void> setItem(CartItem item, std::optional<double> typedPrice = std::nullopt);
    QCoro::Task<void> removeItem(CartItem item);

    QCoro::Task<void> setNote(std::optional<QString> note);
    QCoro::Task<void> setTable(RestaurantTable table);
    QCoro::Task<void> clearTable();
    QCoro::Task<void> setCustomer(std::optional<Customer> customer, std::optional<QString> displayName = std::nullopt);
    QCoro::Task<void> setCashout(std::optional<double> amount);
    QCoro::Task<void> setLaybyId(std::optional<QString> laybyId);
    // The kitchen copy after a docket; for another order it goes straight to the cloud order.
    QCoro::Task<void> markSent(QString orderId, QList<CartItem> lines);
    // An online order's status on the current cart, written locally only.
    QCoro::Task<void> applyOrderStatus(QString orderId, OrderStatus status, OrderStatusStamps stamps = {});
    // A new empty cart, or the order with that id opened as the current cart.
    QCoro::Task<void> resetCurrentCart(std::optional<QString> orderId = std::nullopt);
    // The order with that id as the current cart, read again when it already is: its unsent copy,
    // else the cloud's (the device's while the cloud cannot be reached). Gives the current cart
    // then; throws when the order is not found.
    QCoro::Task<Cart> openOrderAfresh(QString orderId);
    // Not queued: deletes the current cart here and in the cloud.
    QCoro::Task<void> removeCart();
    // Moves the current sale's lines into another open order, which becomes the current cart.
    QCoro::Task<void> joinOrder(QString orderId);
    static bool canJoin(const Cart& cart);

    // Money. A payment for another order is applied to that order as the cloud has it and only
    // queued for upload.
    QCoro::Task<void> addPayment(CartPayment payment, PaymentTarget target = {});
    // Not queued: the gift vouchers the current sale sold, issued now or queued for later.
    QCoro::Task<GiftVoucherIssue> issueGiftVouchers();
    QCoro::Task<void> setDiscount(std::optional<double> value, DiscountType type);
    QCoro::Task<void> applyCode(CartOffer offer);
    QCoro::Task<void> removeCode();
    // A code use whose redeem lost its answer, kept on the sale: when the sale ends (a new cart
    // after it, or the sale deleted) without that offer, the use is given back.
    QCoro::Task<void> holdCodeUse(CartOffer use);
    QCoro::Task<void> applyLoyaltyValueReward(std::optional<QString> label, QString programId, double amount);
    QCoro::Task<void> redeemLoyaltyItem(QString lineId, QString programId);

    // The amounts a gift-voucher line issues, in cents split evenly, the first ones a cent more.
    static QList<double> voucherAmounts(std::optional<double> quantity, double price);

    // From now on the current cart takes the order as the cloud stored it after each upload of
    // it (another till's payment merged in); its provider calls this once.
    void followUploads();
    // An order as the till knows it (a payment for another order goes to it): its unsent copy
    // when one waits, else the cloud's; none when it cannot be read.
    QCoro::Task<std::optional<Cart>> fetchCartById(QString id);

private:
    QCoro::Task<Cart> fetchCart();
    // Writes the changed copy locally, then makes it the current cart, then queues its upload with
    // what it changed against `before` (the current cart when that is the same order).
    QCoro::Task<Cart> setCart(Cart cart, QList<CustomerTransaction> entries = {}, std::optional<Cart> before = std::nullopt);
    QCoro::Task<void> writeLocal(const Cart& cart);
    // The cart and its JSON text belong to the caller, which awaits this at once.
    QCoro::Task<void> enqueueRemoteCartWrite(const Cart& cart, const QString& json, OrderEdit edit);
    void postStock(const Cart& cart);
    QCoro::Task<void> ensureNoCardWaiting(const Cart& cart);
    QCoro::Task<std::optional<Cart>> loadOrder(QString id);
    // Makes a loaded order the current cart; the reference is the caller's, awaited at once.
    QCoro::Task<void> takeOrder(const Cart& order);
    void giveCodeBack(const CartOffer& offer);
    // The held use of a sale that ends, unless the sale carries that offer.
    void giveHeldUseBack(const Cart& ending);
    void dropCode(Cart& cart, const CartOffer& offer);
    Cart newCart();
    void clearLockStates();
    void log(AuditAction action, QJsonObject metadata, const QString& cartId);
    void queueDelete(const QString& cartId);
    QCoro::Task<QList<CustomerTransaction>> accountEntries(Cart& target, CartPayment& payment);
    QCoro::Task<void> addPaymentNow(CartPayment payment, PaymentTarget target);
    // The order as the cloud stored it, when it is the current cart and unchanged since `sentJson`.
    QCoro::Task<void> takeStored(QString sentJson, Cart stored);
    void lockWhenPaid(const Cart& cart);

    ProviderContainer& m_container;
    std::optional<Cart> m_cart;
    SerialQueue m_queue;
    std::shared_ptr<void> m_uploadsWatch;
    // Last: work not waited for (audit, stock posting, code give-back, queued deletes).
    TaskScope m_tasks;
};

// A new service per site, so the in-memory cart starts empty after a site change.
extern const Provider<CartService> cartServiceProvider;

}  // namespace brelvo
