#pragma once

// What the payments history shows of one payment beside its list: a labelled line per field it
// has, in a fixed order, amounts as money and its time on the shop's clock; the order's line is
// a link to the order.

#include "features/pos/model/cart_payment.h"

#include <QList>
#include <QString>
#include <QTimeZone>

namespace brelvo {

class CurrencyFormatter;

struct PaymentDetailLine {
    QString label;
    QString value;
    bool opensOrder = false;  // the value is the order's id
    bool operator==(const PaymentDetailLine&) const = default;
};

struct PaymentDetailView {
    QList<PaymentDetailLine> lines;

    static PaymentDetailView of(const CartPayment& payment, const QTimeZone& zone, const CurrencyFormatter& money);
};

// "Cash", "Card", or "Unknown" for a payment without a type.
QString paymentTypeName(const CartPayment& payment);

}  // namespace brelvo
