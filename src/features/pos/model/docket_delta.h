#pragma once

#include "features/pos/model/cart_item.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace brelvo {

// What the next kitchen docket prints: work to make now and work already ordered to cancel.
struct DocketDelta {
    QList<CartItem> added{};
    QList<CartItem> cancelled{};

    bool isEmpty() const { return added.isEmpty() && cancelled.isEmpty(); }
};

// The line as the kitchen reads it, without prices. A line without a quantity is charged as one,
// so its kitchen copy says 1 explicitly.
CartItem kitchenCopy(const CartItem& line, std::optional<double> quantity = std::nullopt);
// Staff label, course, each option's kitchen name and the note, joined with NUL.
QString kitchenWords(const CartItem& line);
DocketDelta docketDelta(const QList<CartItem>& items, const QList<CartItem>& sent);
// The kitchen copy after a print in which the lines of `notPrinted` failed.
QList<CartItem> sentAfter(const QSet<QString>& notPrinted, const QList<CartItem>& items, const QList<CartItem>& sent);

}  // namespace brelvo
