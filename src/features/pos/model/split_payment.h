#pragma once

#include "features/pos/model/cart.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// A bill being split, by people (each pays an equal share of what is left) or by lines.
struct SplitPayment {
    QString cart{};          // the cart's id
    QStringList items{};     // lines chosen for the next payment (split by lines)
    std::optional<int> people{};   // set for a split by people
    int paymentsAtStart = 0;

    static SplitPayment byPeople(const Cart& cart, int people);   // 1 to 99 people
    SplitPayment copyWith(QStringList items) const;               // a split by lines

    bool isFor(const Cart& cart) const { return this->cart == cart.id; }
    static int paymentsTaken(const Cart& cart);
    int peopleLeftFor(const Cart& cart) const;
    double shareFor(const Cart& cart) const;   // the last person pays exactly what is left
    QList<CartItem> itemsOf(const Cart& cart) const;
    double totalFor(const Cart& cart) const;
    QString toString() const;

    bool operator==(const SplitPayment&) const = default;
};

}  // namespace brelvo
