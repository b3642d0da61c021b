#pragma once

// What the order's payments page shows of each payment, without widgets.

#include "features/pos/model/cart.h"

#include <QList>
#include <QString>
#include <QTimeZone>

namespace brelvo {

class CurrencyFormatter;

struct CartPaymentTileLook {
    CartPayment payment;
    QString title;         // "CARD Refund"
    QString amount;        // as money
    QString when;          // "HH:mm" in local time, empty when the stamp is no time
    QString lines;         // the lines it paid for, "" when it paid for no particular lines
    bool pending = false;  // awaiting the terminal: no receipt

    // The cart's payments newest first, by the instant of their stamps.
    static QList<CartPaymentTileLook> of(const Cart& cart, const CurrencyFormatter& money, const QTimeZone& zone);
};

}  // namespace brelvo
