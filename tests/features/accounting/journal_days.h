#pragma once

// The orders, cash-ups and wastage of the journal's worked example and its edge cases, on a day
// in Auckland.

#include "features/inventory/model/wastage_log.h"
#include "features/pos/model/cart.h"
#include "features/settings/model/cashup.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace brelvo::test {

inline const QTimeZone kAuckland("Pacific/Auckland");
inline const QDateTime kExampleDay(QDate(2026, 12, 14), QTime(0, 0), kAuckland);

inline CartPayment paid(PaymentType type, double amount, std::optional<double> rounding = std::nullopt)
{
    CartPayment payment;
    payment.id = QStringLiteral("p-%1").arg(amount);
    payment.type = type;
    payment.amount = amount;
    payment.received = amount;
    payment.rounding = rounding;
    return payment;
}

inline CartItem line(double price, std::optional<ProductType> type = std::nullopt, QString productId = QStringLiteral("prod"))
{
    CartItem item;
    item.id = QStringLiteral("l-%1").arg(price);
    item.productId = std::move(productId);
    item.productType = type;
    item.price = price;
    return item;
}

// An order of the day without stored totals, at `time` with Auckland's summer offset.
inline Cart order(QList<CartItem> items, QList<CartPayment> payments, QString time = QStringLiteral("12:00:00+13:00"),
                  QDate day = kExampleDay.date())
{
    Cart cart;
    cart.id = QStringLiteral("20261214000000#%1").arg(items.size() * 100 + payments.size());
    cart.timestamp = day.toString(Qt::ISODate) + QLatin1Char('T') + time;
    cart.items = std::move(items);
    cart.payments = std::move(payments);
    return cart;
}

// A: cash with rounding, B: card with a fee, C: on account, D: a gift voucher sold for cash.
inline QList<Cart> workedExample()
{
    CartPayment card = paid(PaymentType::card, 23.00);
    card.cardFee = 0.35;
    return {
        order({line(11.52)}, {paid(PaymentType::cash, 11.52, -0.02)}),
        order({line(23.00)}, {card}),
        order({line(9.20)}, {paid(PaymentType::account, 9.20)}),
        order({line(50.00, ProductType::giftVoucher)}, {paid(PaymentType::cash, 50.00)}),
    };
}

inline Cashup cashupCounting(double cash, QString timestamp = QStringLiteral("2026-12-14T17:05:00.000+13:00"))
{
    Cashup cashup;
    cashup.id = QStringLiteral("20261214040500#CASHUP01");
    cashup.timestamp = std::move(timestamp);
    cashup.counts.totalCash = cash;
    return cashup;
}

inline WastageLog wasted(MovementReason reason, double cost, QString ts = QStringLiteral("2026-12-14T02:00:00.000Z"))
{
    WastageLog log;
    log.id = QStringLiteral("w-%1").arg(cost);
    log.reason = reason;
    log.totalCost = cost;
    log.ts = std::move(ts);
    return log;
}

}  // namespace brelvo::test
