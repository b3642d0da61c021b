#include "features/pos/model/cart.h"

#include "exceptions/format_exception.h"
#include "features/pos/model/cart_fields.h"
#include "utils/date_extensions.h"
#include "utils/id_gen.h"
#include "utils/json_fields.h"
#include "utils/record_copy.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace brelvo {

using namespace cart_fields;

namespace {

template <typename T>
QJsonArray mapsOf(const QList<T>& records)
{
    QJsonArray array;
    for (const T& record : records)
        array.append(record.toMap());
    return array;
}

template <typename T, typename Read>
QList<T> readList(const QJsonObject& map, const QString& key, Read read)
{
    QList<T> records;
    for (const QJsonObject& element : objects(map, key).value_or(QList<QJsonObject>{}))
        records.append(read(element));
    return records;
}

}  // namespace

QString CartOffer::headline() const
{
    const QString valueText = std::trunc(value) == value ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
    return type == DiscountType::percent ? valueText + QStringLiteral("% off")
                                         : QStringLiteral("$") + valueText + QStringLiteral(" off");
}

QJsonObject CartLoyaltyReward::toMap() const
{
    QJsonObject map{{"amount", amount}, {"programId", programId}};
    insertSet(map, "label", label);
    return map;
}

CartLoyaltyReward CartLoyaltyReward::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map);
    return {fields.valueOr<double>("amount", 0), fields.textForm("programId").value_or(QString()),
            fields.textForm("label")};
}

QString Address::toString() const
{
    return QStringLiteral("Address(line1: %1, line2: %2, suburb: %3, city: %4, postcode: %5, country: %6, notes: %7)")
        .arg(textOrNull(line1), textOrNull(line2), textOrNull(suburb), textOrNull(city),
             textOrNull(postcode), textOrNull(country), textOrNull(notes));
}

QString Fulfilment::toString() const
{
    return QStringLiteral("Fulfilment(type: %1, address: %2, wantedBy: %3, deliveryDate: %4, phone: %5, email: %6, "
                          "deliveryOption: %7, deliveryName: %8)")
        .arg(dbName(type), address ? address->toString() : QStringLiteral("null"), textOrNull(wantedBy),
             textOrNull(deliveryDate), textOrNull(phone), textOrNull(email), textOrNull(deliveryOption),
             textOrNull(deliveryName));
}

Cart Cart::make(const Clock& clock, RandomSource& random)
{
    Cart cart;
    cart.id = timeOrderedId(clock, random);
    cart.timestamp = toIso8601WithTz(clock.now());
    return cart;
}

Cart Cart::copyWith(QList<CartPayment> newPayments) const
{
    Cart copy = *this;
    copy.payments = std::move(newPayments);
    return copy;
}

Cart& Cart::addItem(const CartItem& item)
{
    items.append(item);
    return *this;
}

Cart& Cart::setItem(const CartItem& item)
{
    for (CartItem& line : items) {
        if (line.id == item.id) {
            line = item;
            break;
        }
    }
    return *this;
}

Cart& Cart::addPayment(const CartPayment& payment)
{
    payments.append(payment);
    return *this;
}

bool Cart::isEmpty() const
{
    return items.isEmpty() && totalBalance() == 0 && customer.value_or(QString()).isEmpty()
           && note.value_or(QString()).isEmpty() && discount.value_or(0) == 0 && !offer && loyaltyRewards.isEmpty();
}

bool Cart::shouldLock() const
{
    return !items.isEmpty() && !payments.isEmpty() && totalBalance() == 0;
}

qint64 Cart::minutesOld(const Clock& clock) const
{
    return DateTimeTz::parseToSame(timestamp, clock.timeZone()).secsTo(clock.now()) / 60;
}

QString Cart::invoiceReference() const
{
    const qsizetype hash = id.indexOf(QLatin1Char('#'));
    return (hash < 0 ? id : id.mid(hash + 1)).toUpper();
}

QString Cart::itemSummary() const
{
    QStringList parts;
    for (const CartItem& line : items) {
        QString part = line.name.value_or(QString());
        if (line.quantity && *line.quantity > 1)
            part += QStringLiteral(" (") + line.quantityAsString() + QStringLiteral(")");
        parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

std::optional<Customer> Cart::parseAccount(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const qsizetype hash = text->indexOf(QLatin1Char('#'));
    if (hash <= 0)
        return std::nullopt;
    return Customer{.id = text->left(hash), .name = text->mid(hash + 1)};
}

QJsonObject Cart::toMap() const
{
    QJsonObject map{{"id", id},
                    {"customer", jsonOrNull(customer)},
                    {"account", account ? QJsonValue(account->id + QLatin1Char('#') + account->name) : QJsonValue()},
                    {"table", table ? QJsonValue(table->toMap()) : QJsonValue()},
                    {"note", jsonOrNull(note)},
                    {"discount", jsonOrNull(discount)}};
    if (discountType != DiscountType::percent)
        map.insert("discType", dbName(discountType));
    map.insert("cashout", jsonOrNull(cashout));
    map.insert("defaultTax", jsonOrNull(defaultTax));
    map.insert("timestamp", timestamp);
    map.insert("lastEdit", jsonOrNull(lastEdit));
    map.insert("items", mapsOf(items));
    map.insert("payments", mapsOf(payments));
    if (!loyaltyRewards.isEmpty())
        map.insert("loyaltyRewards", mapsOf(loyaltyRewards));
    if (!sent.isEmpty())
        map.insert("sent", mapsOf(sent));
    insertSet(map, "laybyId", laybyId);
    if (fulfilment)
        map.insert("fulfilment", fulfilment->toMap());
    if (status)
        map.insert("status", dbName(*status));
    if (source)
        map.insert("source", dbName(*source));
    insertSet(map, "acceptedAt", acceptedAt);
    insertSet(map, "acceptedBy", acceptedBy);
    insertSet(map, "rejectedAt", rejectedAt);
    insertSet(map, "refundedAmount", refundedAmount);
    insertSet(map, "refundedAt", refundedAt);
    insertSet(map, "rejectReason", rejectReason);
    insertSet(map, "statusToken", statusToken);
    insertSet(map, "sourceRef", sourceRef);
    if (offer)
        map.insert("offer", offer->toMap());
    if (heldCodeUse)
        map.insert("heldCodeUse", heldCodeUse->toMap());
    insertSet(map, "termsAcceptedAt", termsAcceptedAt);
    insertSet(map, "termsHash", termsHash);
    return map;
}

QByteArray Cart::toJson() const
{
    return QJsonDocument(toMap()).toJson(QJsonDocument::Compact);
}

Cart Cart::fromMap(const QJsonObject& map, const Clock& clock)
{
    const JsonFields fields(map);
    Cart cart;
    cart.id = fields.required<QString>("id");
    cart.customer = fields.optional<QString>("customer");
    cart.account = parseAccount(fields.optional<QString>("account"));
    if (const auto table = fields.optional<QJsonObject>("table"))
        cart.table = RestaurantTable::fromMap(*table, clock);
    cart.note = fields.optional<QString>("note");
    cart.discount = fields.optional<double>("discount");
    cart.discountType = DiscountTypes::fromDbName(fields.optional<QString>("discType"));
    cart.cashout = fields.optional<double>("cashout");
    cart.defaultTax = fields.optional<double>("defaultTax");
    cart.timestamp = fields.optional<QString>("timestamp").value_or(toIso8601WithTz(clock.now()));
    cart.lastEdit = fields.optional<QString>("lastEdit");
    cart.items = readList<CartItem>(map, "items", &CartItem::fromMap);
    cart.payments = readList<CartPayment>(map, "payments", [&clock](const QJsonObject& payment) {
        return CartPayment::fromMap(payment, clock);
    });
    cart.loyaltyRewards = readList<CartLoyaltyReward>(map, "loyaltyRewards", &CartLoyaltyReward::fromMap);
    cart.sent = readList<CartItem>(map, "sent", &CartItem::fromMap);
    cart.laybyId = fields.optional<QString>("laybyId");
    if (const auto fulfilment = fields.optional<QJsonObject>("fulfilment"))
        cart.fulfilment = Fulfilment::fromMap(*fulfilment);
    cart.status = OrderStatuses::fromDbName(fields.textForm("status"));
    cart.source = OrderSources::fromDbName(fields.textForm("source"));
    cart.acceptedAt = fields.textForm("acceptedAt");
    cart.acceptedBy = fields.textForm("acceptedBy");
    cart.rejectedAt = fields.textForm("rejectedAt");
    cart.refundedAmount = fields.optional<double>("refundedAmount");
    cart.refundedAt = fields.textForm("refundedAt");
    cart.rejectReason = fields.textForm("rejectReason");
    cart.statusToken = fields.textForm("statusToken");
    cart.sourceRef = fields.textForm("sourceRef");
    cart.offer = CartOffer::fromMap(map.value("offer"));
    cart.heldCodeUse = CartOffer::fromMap(map.value("heldCodeUse"));
    cart.termsAcceptedAt = fields.textForm("termsAcceptedAt");
    cart.termsHash = fields.textForm("termsHash");
    return cart;
}

Cart Cart::fromJson(const QByteArray& json, const Clock& clock)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject())
        throw FormatException(QStringLiteral("A cart must be a JSON object"));
    return fromMap(document.object(), clock);
}

QString Cart::toString() const
{
    QStringList lineTexts;
    for (const CartItem& line : items)
        lineTexts.append(line.toString());
    QStringList paymentTexts;
    for (const CartPayment& payment : payments)
        paymentTexts.append(payment.toString());
    const QString accountText = account ? account->id + QLatin1Char('#') + account->name : QStringLiteral("null");
    const QString totals = total ? QStringLiteral("CartTotals(sale: %1, discount: %2, tax: %3, balance: %4, items: %5)")
                                       .arg(total->sale).arg(total->discount).arg(total->tax).arg(total->balance)
                                       .arg(total->items)
                                 : QStringLiteral("null");
    return QStringLiteral("Cart(id: %1, customer: %2, account: %3,note: %4, discount: %5, discountType: %6, "
                          "cashout: %7, items: [%8], payments: [%9], timestamp: %10, total: %11)")
        .arg(id, textOrNull(customer), accountText, textOrNull(note), numberOrNull(discount),
             dbName(discountType), numberOrNull(cashout), lineTexts.join(QStringLiteral(", ")),
             paymentTexts.join(QStringLiteral(", ")))
        .arg(timestamp, totals);
}

}  // namespace brelvo
