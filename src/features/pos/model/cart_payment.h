#pragma once

#include "base/clock.h"
#include "base/random_source.h"
#include "features/pos/model/cart_enums.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// A payment or refund of an order. The amount is what it applied to the order (negative for a
// refund); `received` is what was handed over or charged, before change.
struct CartPayment {
    QString id{};          // time-ordered
    QString timestamp{};   // with the local offset
    std::optional<PaymentType> type{};   // none when the stored text names no type
    std::optional<QString> desc{};
    std::optional<double> received{};
    std::optional<double> amount{};
    std::optional<QString> orderId{};
    std::optional<QString> registerId{};
    std::optional<QString> accountId{};
    // The order's cash-out as it stood when this tender handed it over; none on a tender that
    // handed none. An order's cash-out counts once: the largest its payments carry (payments of
    // older versions each carry the order's whole cash-out).
    std::optional<double> cashout{};
    std::optional<double> cardFee{};
    std::optional<double> rounding{};
    std::optional<QString> apiData{};   // the terminal's JSON result
    std::optional<QString> transactionId{};
    std::optional<QStringList> paidItemIds{};   // the lines it pays, in a split by lines

    // A new payment with a fresh id and the current time.
    static CartPayment make(std::optional<double> amount, std::optional<PaymentType> type,
                            const Clock& clock = Clock::system(), RandomSource& random = RandomSource::secure());

    struct Changes {
        std::optional<PaymentType> type{};
        std::optional<QString> accountId{};
        std::optional<double> cardFee{};
        std::optional<QString> apiData{};
    };
    CartPayment copyWith(const Changes& changes) const;   // none keeps the value

    // Received for card and online, the amount for cash, account and layby, else none.
    std::optional<double> amountTaken() const;
    qint64 ageInSeconds(const Clock& clock = Clock::system()) const;

    QJsonObject toMap() const;
    // A missing id or time stamp is made new, as for a new payment.
    static CartPayment fromMap(const QJsonObject& map, const Clock& clock = Clock::system());
    QString toString() const;

    bool operator==(const CartPayment&) const = default;
};

// The cash-out the payments handed over, each order's counted once (the largest of its payments);
// a payment without an order is an order of its own.
double cashoutOfOrders(const QList<CartPayment>& payments);

}  // namespace brelvo
