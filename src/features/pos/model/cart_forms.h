#pragma once

// The forms a cart's payments, code offer and fulfilment are kept in: the device's maps (the
// records' own toMap and fromMap) and the maps of the order item in the cloud table (below).
// Each form is one field table in cart_forms.cpp, the device's beside the cloud's.

#include "features/pos/model/cart.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace brelvo {

// The order item's forms read every field of another kind as absent.
QJsonObject paymentToCloud(const CartPayment& payment);
// A payment of the order item, or of a register's row when the caller then takes the id and
// register from the row's key; "orderId" and "registerId" are the older writers' keys.
CartPayment paymentFromCloud(const QJsonObject& map);

QJsonObject offerToCloud(const CartOffer& offer);
// None for anything but a map with a text code and a numeric value.
std::optional<CartOffer> offerFromCloud(const QJsonValue& map);

QJsonObject fulfilmentToCloud(const Fulfilment& fulfilment);
Fulfilment fulfilmentFromCloud(const QJsonObject& map);

}  // namespace brelvo
