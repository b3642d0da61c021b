/*
 * Turns the order's enumerations into their stored texts and back. The dbName overloads hold the
 * texts, and the fromDbName readers find a value by comparing the wanted text with dbName of each
 * candidate, through matchDbName. A text is therefore spelled in one place, and changing it there
 * changes writing and reading together, so data saved under the old text no longer matches.
 */
#include "features/pos/model/cart_enums.h"

#include <array>

namespace brelvo {

namespace {

// Tries the values in array order. "Card" gives PaymentType::card, since dbName gives "CARD" and
// letter case is ignored. A missing text is compared as an empty one, which equals no stored name,
// so it gives none just as an unrecognised text does.
template <typename E, std::size_t N>
std::optional<E> matchDbName(const std::array<E, N>& values, const std::optional<QString>& text)
{
    const QString wanted = text.value_or(QString());
    for (E value : values) {
        if (dbName(value).compare(wanted, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// A payment type missing from this list could still be written by dbName but would never be read
// back.
constexpr std::array kPaymentTypes{PaymentType::cash,        PaymentType::pending,      PaymentType::card,
                                   PaymentType::account,     PaymentType::giftVoucher,  PaymentType::online,
                                   PaymentType::laybyDeposit, PaymentType::laybyPayment, PaymentType::unknown};

}  // namespace

QString dbName(PaymentType type)
{
    switch (type) {
    case PaymentType::cash: return QStringLiteral("CASH");
    case PaymentType::pending: return QStringLiteral("PENDING");
    case PaymentType::card: return QStringLiteral("CARD");
    case PaymentType::account: return QStringLiteral("ACCOUNT");
    case PaymentType::giftVoucher: return QStringLiteral("GIFT_VOUCHER");
    case PaymentType::online: return QStringLiteral("ONLINE");
    case PaymentType::laybyDeposit: return QStringLiteral("LAYBY_DEPOSIT");
    case PaymentType::laybyPayment: return QStringLiteral("LAYBY_PAYMENT");
    case PaymentType::unknown: return QStringLiteral("UNKNOWN");
    }
    // Reached only for a number outside the enumeration. With no default case in the switch, a
    // compiler can warn when a new type has no text.
    return {};
}

QString dbName(OrderStatus status)
{
    switch (status) {
    case OrderStatus::submitted: return QStringLiteral("submitted");
    case OrderStatus::accepted: return QStringLiteral("accepted");
    case OrderStatus::rejected: return QStringLiteral("rejected");
    case OrderStatus::preparing: return QStringLiteral("preparing");
    case OrderStatus::ready: return QStringLiteral("ready");
    case OrderStatus::completed: return QStringLiteral("completed");
    case OrderStatus::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

QString dbName(OrderSource source)
{
    // Tests for one value only, so a source added to the enumeration would be stored as "pos"
    // until it gets a branch here.
    return source == OrderSource::online ? QStringLiteral("online") : QStringLiteral("pos");
}

QString dbName(FulfilmentType type)
{
    switch (type) {
    case FulfilmentType::pickup: return QStringLiteral("pickup");
    case FulfilmentType::delivery: return QStringLiteral("delivery");
    case FulfilmentType::dineIn: return QStringLiteral("dineIn");
    }
    return {};
}

QString dbName(DiscountType type)
{
    return type == DiscountType::amount ? QStringLiteral("AMT") : QStringLiteral("PCT");
}

QString debugText(PaymentType type)
{
    // Indexed by the enumerator's number, so the names must stay in declaration order: card is 2
    // and finds "card". A new type needs an entry here, or the index runs past the end.
    static const std::array<const char*, 9> names{"cash",   "pending",      "card",         "account", "giftVoucher",
                                                   "online", "laybyDeposit", "laybyPayment", "unknown"};
    return QStringLiteral("PaymentType.") + QLatin1String(names[std::size_t(type)]);
}

std::optional<PaymentType> PaymentTypes::fromDbName(const std::optional<QString>& text)
{
    // The text "UNKNOWN" gives PaymentType::unknown, while a text that matches nothing gives none.
    return matchDbName(kPaymentTypes, text);
}

std::optional<OrderStatus> OrderStatuses::fromDbName(const std::optional<QString>& text)
{
    return matchDbName(std::array{OrderStatus::submitted, OrderStatus::accepted, OrderStatus::rejected,
                                  OrderStatus::preparing, OrderStatus::ready, OrderStatus::completed,
                                  OrderStatus::cancelled},
                       text);
}

std::optional<OrderSource> OrderSources::fromDbName(const std::optional<QString>& text)
{
    return matchDbName(std::array{OrderSource::online, OrderSource::pos}, text);
}

std::optional<FulfilmentType> FulfilmentTypes::fromDbName(const std::optional<QString>& text)
{
    return matchDbName(std::array{FulfilmentType::pickup, FulfilmentType::delivery, FulfilmentType::dineIn}, text);
}

DiscountType DiscountTypes::fromDbName(const std::optional<QString>& text)
{
    // Percent stands in for a missing text too, so a caller cannot tell that case from a stored
    // "PCT".
    return matchDbName(std::array{DiscountType::percent, DiscountType::amount}, text).value_or(DiscountType::percent);
}

}  // namespace brelvo
