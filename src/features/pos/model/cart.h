#pragma once

#include "base/clock.h"
#include "base/random_source.h"
#include "features/customers/model/customer.h"
#include "features/pos/model/cart_enums.h"
#include "features/pos/model/cart_item.h"
#include "features/pos/model/cart_payment.h"
#include "features/tables/model/restaurant_table.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// A code offer applied to the order. A scoped offer (categories or products) discounts only
// the lines it names.
struct CartOffer {
    QString code{};
    DiscountType type = DiscountType::percent;
    double value = 0;
    std::optional<double> minSpend{};
    QStringList cats{};
    QStringList prods{};
    bool counted = false;           // giving the code back must uncount a use
    std::optional<QString> marker{};  // sort key of the use record
    std::optional<QString> idem{};    // the sale id the use record holds

    QString label() const { return code.toUpper(); }
    bool isScoped() const { return !cats.isEmpty() || !prods.isEmpty(); }
    QString headline() const;   // "10% off", "$2.50 off"
    double discountOn(const QList<CartItem>& lines) const;
    std::optional<double> shortBy(const QList<CartItem>& lines) const;

    QJsonObject toMap() const;
    // None for anything but an object with a text code and a numeric value.
    static std::optional<CartOffer> fromMap(const QJsonValue& map);

    bool operator==(const CartOffer&) const = default;
};

struct CartLoyaltyReward {
    double amount = 0;
    QString programId{};
    std::optional<QString> label{};

    QJsonObject toMap() const;
    static CartLoyaltyReward fromMap(const QJsonObject& map);
    bool operator==(const CartLoyaltyReward&) const = default;
};

struct Address {
    std::optional<QString> line1{};
    std::optional<QString> line2{};
    std::optional<QString> suburb{};
    std::optional<QString> city{};
    std::optional<QString> postcode{};
    std::optional<QString> country{};
    std::optional<QString> notes{};

    QJsonObject toMap() const;
    static Address fromMap(const QJsonObject& map);
    QString toString() const;
    bool operator==(const Address&) const = default;
};

struct Fulfilment {
    FulfilmentType type = FulfilmentType::pickup;
    std::optional<Address> address{};
    std::optional<QString> wantedBy{};
    std::optional<QString> deliveryDate{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> deliveryOption{};
    std::optional<QString> deliveryName{};

    QJsonObject toMap() const;
    static Fulfilment fromMap(const QJsonObject& map);
    QString toString() const;
    bool operator==(const Fulfilment&) const = default;
};

// The figures an order's cloud row last stored, for lists of many orders.
struct CartTotals {
    double sale = 0;
    double discount = 0;
    double tax = 0;
    double balance = 0;
    double items = 0;
    bool operator==(const CartTotals&) const = default;
};

// One sale or order. Only the cart service changes the current cart; everyone else reads it as
// a value.
struct Cart {
    QString id{};   // 14 UTC digits, "#", 8 random characters; after the "#": the invoice reference
    std::optional<QString> customer{};   // the name shown for the order
    std::optional<Customer> account{};   // only its id and name
    std::optional<RestaurantTable> table{};
    std::optional<QString> note{};
    std::optional<double> discount{};
    DiscountType discountType = DiscountType::percent;
    std::optional<double> cashout{};
    QList<CartItem> items{};
    QList<CartPayment> payments{};
    QList<CartItem> sent{};   // the kitchen copy: lines as last printed
    QList<CartLoyaltyReward> loyaltyRewards{};
    QString timestamp{};   // when the order was started, with the local offset
    std::optional<QString> lastEdit{};
    std::optional<CartTotals> total{};   // from the cloud row only; never in the local form
    std::optional<double> defaultTax{};  // percent; 15 when none
    std::optional<QString> laybyId{};
    std::optional<Fulfilment> fulfilment{};
    std::optional<OrderStatus> status{};
    std::optional<OrderSource> source{};
    std::optional<QString> acceptedAt{};
    std::optional<QString> acceptedBy{};
    std::optional<QString> rejectedAt{};
    std::optional<double> refundedAmount{};
    std::optional<QString> refundedAt{};
    std::optional<QString> rejectReason{};
    std::optional<QString> statusToken{};
    std::optional<QString> termsAcceptedAt{};
    std::optional<QString> termsHash{};
    std::optional<QString> sourceRef{};
    std::optional<CartOffer> offer{};
    // A code use whose redeem lost its answer: given back if the sale ends without that offer.
    // Kept on this device only.
    std::optional<CartOffer> heldCodeUse{};

    // A new empty cart: a fresh time-ordered id, started now.
    static Cart make(const Clock& clock = Clock::system(), RandomSource& random = RandomSource::secure());

    Cart copyWith(QList<CartPayment> newPayments) const;
    // In place, for the cart service only.
    Cart& addItem(const CartItem& item);
    Cart& setItem(const CartItem& item);
    Cart& addPayment(const CartPayment& payment);

    bool isEmpty() const;
    bool shouldLock() const;
    qint64 minutesOld(const Clock& clock = Clock::system()) const;
    QString invoiceReference() const;
    QString itemSummary() const;

    // Money, each figure rounded to cents where it is defined.
    double totalItemsCost() const;
    double totalDiscount() const;
    double totalBeforeLoyaltyReward() const;
    double totalLoyaltyReward() const;
    double totalSale() const;
    double totalDue() const;
    double totalPaid() const;
    double totalPaidByType(PaymentType type) const;
    double totalPaidCash() const { return totalPaidByType(PaymentType::cash); }
    double totalPaidCard() const { return totalPaidByType(PaymentType::card); }
    double totalBalance() const;
    // The cash-out its tenders have handed over so far: the largest one carries.
    double cashoutHanded() const;
    // The tax in the sale, at the cart's one rate, on all but the account credit and gift
    // vouchers it sells (`holdsMoneyForLater`): their tax is paid when the money is spent.
    double totalTax() const;
    bool hasAdjustments() const;
    QList<QPair<QString, double>> adjustmentTotals() const;
    bool isFullyRefunded() const;
    bool isPartlyRefunded() const;
    Cart receiptFor(const CartPayment& payment) const;

    // Split state, from the line ids of the payments that are not pending.
    QSet<QString> paidItemIds() const;
    bool isSplitPayment() const { return !paidItemIds().isEmpty(); }
    bool isItemPaid(const QString& itemId) const;

    // "id#name" gives the account customer. Split at the first "#": ids hold none, names may.
    static std::optional<Customer> parseAccount(const std::optional<QString>& text);

    QJsonObject toMap() const;
    QByteArray toJson() const;
    // Throws FormatException without a text id or on a field of the wrong kind.
    static Cart fromMap(const QJsonObject& map, const Clock& clock = Clock::system());
    static Cart fromJson(const QByteArray& json, const Clock& clock = Clock::system());
    QString toString() const;

    bool operator==(const Cart&) const = default;
};

}  // namespace brelvo
