#pragma once

#include <QString>

#include <optional>

namespace brelvo {

// Stored as their texts; every reader below compares without letter case and gives the first
// value that matches.

// The kind of a tender. A pending payment is a card payment whose terminal result is not final
// and never counts as paid.
enum class PaymentType { cash, pending, card, account, giftVoucher, online, laybyDeposit, laybyPayment, unknown };
enum class OrderStatus { submitted, accepted, rejected, preparing, ready, completed, cancelled };
enum class OrderSource { online, pos };
enum class FulfilmentType { pickup, delivery, dineIn };
enum class DiscountType { percent, amount };

QString dbName(PaymentType type);
QString dbName(OrderStatus status);
QString dbName(OrderSource source);
QString dbName(FulfilmentType type);
QString dbName(DiscountType type);

// "PaymentType.cash", for logs.
QString debugText(PaymentType type);

namespace PaymentTypes {
std::optional<PaymentType> fromDbName(const std::optional<QString>& text);
}
namespace OrderStatuses {
std::optional<OrderStatus> fromDbName(const std::optional<QString>& text);
}
namespace OrderSources {
std::optional<OrderSource> fromDbName(const std::optional<QString>& text);
}
namespace FulfilmentTypes {
std::optional<FulfilmentType> fromDbName(const std::optional<QString>& text);
}
namespace DiscountTypes {
DiscountType fromDbName(const std::optional<QString>& text);   // percent when nothing matches
}

}  // namespace brelvo
