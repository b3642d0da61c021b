#pragma once

// How an order reaches its customer, as the docket and the order screens print and show it.

#include "features/pos/model/cart.h"

#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace brelvo {

// "Delivery - <name>", "Dine-in - <table>", "Pickup"; a cart without fulfilment is a pickup.
QString fulfilmentTypeLabel(const Cart& cart);
// "Fri 03 May" by its wall-clock date; a text that is no date as it stands; none when blank.
std::optional<QString> formatDeliveryDate(const std::optional<QString>& text, const QTimeZone& zone);
QStringList formatAddressLines(const std::optional<Address>& address);
// The type label, the address lines of a delivery, then the date, wanted-by, phone and e-mail
// lines that have a value; nothing without a fulfilment.
QStringList fulfilmentDetailLines(const Cart& cart, const QTimeZone& zone);
// The orders list's summary: the label, a delivery's first two address lines, then the date or
// "by " the wanted-by time, joined with " · "; none without a fulfilment.
std::optional<QString> fulfilmentOneLine(const Cart& cart, const QTimeZone& zone);

}  // namespace brelvo
