/*
 * Converts payments, code offers, addresses and fulfilments to and from two JSON forms, one for
 * the device and one for the cloud. Each form is a table whose entries pair a key with a write and
 * a read function, and the small templates at the top build the common kinds of entry. The
 * conversion functions at the end only run a record through the right table: fields::write and
 * fields::read for the device, fields::write and readCloud for the cloud. Entries are read in
 * table order into a starting record, so what a missing key leaves behind depends on both the
 * entry and that record.
 */
#include "features/pos/model/cart_forms.h"

#include "utils/field_table.h"
#include "utils/json_fields.h"

#include <QJsonArray>

#include <array>
#include <concepts>
#include <type_traits>

namespace brelvo {

// Kept apart by name: the unity build reads other field tables into the same unit.
namespace cart_form_tables {
namespace {

using fields::Field;
using fields::RecordOf;
using fields::ValueOf;

// How a form reads a text: the device's maps took any value where a text belongs and read it as
// text; the cloud's read a text or nothing.
std::optional<QString> anyText(const JsonFields& fields, const QString& key)
{
    return fields.textForm(key);
}

std::optional<QString> onlyText(const JsonFields& fields, const QString& key)
{
    return fields.optional<QString>(key);
}

using TextReader = std::optional<QString> (*)(const JsonFields&, const QString&);

// Chooses by the member's type at compile time: a text goes through the given reader, while
// another type, such as the number in amount, is read as itself and ignores that reader. It
// assigns even when nothing was found, so a value already in the record is cleared.
template <auto member, TextReader text>
void readValue(RecordOf<member>& record, const JsonFields& fields, const QString& key)
{
    using Value = typename ValueOf<member>::value_type;
    if constexpr (std::same_as<Value, QString>)
        record.*member = text(fields, key);
    else
        record.*member = fields.optional<Value>(key);
}

// An optional text or number, written as null when unset.
template <auto member, TextReader text = anyText>
constexpr Field<RecordOf<member>> orNull(const char* key)
{
    using R = RecordOf<member>;
    // The lambdas capture nothing: the member and the reader are template arguments, and the key
    // comes back as `name` on each call. An entry's function can therefore be called with a
    // different key than its own, which the offer's scope relies on.
    return {key,
            [](const R& record, QJsonObject& map, const QString& name) {
                map.insert(name, jsonOrNull(record.*member));
            },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                readValue<member, text>(record, fields, name);
            }};
}

// An optional text or number, written only when set.
template <auto member, TextReader text>
constexpr Field<RecordOf<member>> whenSet(const char* key)
{
    using R = RecordOf<member>;
    // The read is the same as in orNull, so a null and a missing key both end as none; the two
    // differ only in what they write.
    return {key, [](const R& record, QJsonObject& map, const QString& name) { insertSet(map, name, record.*member); },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                readValue<member, text>(record, fields, name);
            }};
}

// A text always written; a missing one keeps the record's own.
template <auto member>
constexpr Field<RecordOf<member>> keptText(const char* key)
{
    using R = RecordOf<member>;
    return {key, [](const R& record, QJsonObject& map, const QString& name) { map.insert(name, record.*member); },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                // Assigns only when a text was found. Assigning through readValue's way would wipe
                // the id and time that CartPayment::fromMap puts in the starting record.
                if (std::optional<QString> text = fields.textForm(name))
                    record.*member = *text;
            }};
}

// An optional enumeration by its stored name: written as null when unset, or left out.
template <auto member, auto fromName, TextReader text, bool nullWhenUnset>
constexpr Field<RecordOf<member>> optionalName(const char* key)
{
    using R = RecordOf<member>;
    return {key,
            [](const R& record, QJsonObject& map, const QString& name) {
                // The device payment's type is written as null when unset, the cloud's is left
                // out; both read back as none.
                if (const auto& value = record.*member)
                    map.insert(name, dbName(*value));
                else if (nullWhenUnset)
                    map.insert(name, QJsonValue());
            },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                // A name that matches no value also reads as none, so writing the record again
                // does not bring that name back.
                record.*member = fromName(text(fields, name));
            }};
}

// An enumeration by its stored name, always written; none or a name this build does not know
// reads as `fallback`.
template <auto member, auto fromName, auto fallback, TextReader text>
constexpr Field<RecordOf<member>> nameOr(const char* key)
{
    using R = RecordOf<member>;
    return {key,
            [](const R& record, QJsonObject& map, const QString& name) { map.insert(name, dbName(record.*member)); },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                // `fromName` has to return an optional for the fallback to apply, so
                // DiscountTypes::fromDbName, which already falls back by itself, does not fit
                // here. For a fulfilment, "Delivery" gives delivery because case is ignored, and
                // "courier" gives pickup.
                record.*member = fromName(text(fields, name)).value_or(fallback);
            }};
}

// Written only when true; anything but a flag reads as false.
template <auto member>
constexpr Field<RecordOf<member>> trueOnly(const char* key)
{
    using R = RecordOf<member>;
    return {key,
            [](const R& record, QJsonObject& map, const QString& name) {
                if (record.*member)
                    map.insert(name, true);
            },
            [](R& record, const JsonFields&, const QJsonObject& map, const QString& name) {
                // Builds its own tolerant view of the map, so the result does not depend on how
                // strict the passed `fields` is.
                record.*member = JsonFields(map, kTolerantJson).valueOr<bool>(name, false);
            }};
}

// A list of texts written only when it holds one; elements of another kind are left out.
template <auto member>
constexpr Field<RecordOf<member>> textList(const char* key)
{
    using R = RecordOf<member>;
    return {key,
            [](const R& record, QJsonObject& map, const QString& name) {
                // An offer without categories or products therefore has neither key in its device
                // form, and reading it back gives two empty lists, which keeps isScoped false.
                if (!(record.*member).isEmpty())
                    map.insert(name, QJsonArray::fromStringList(record.*member));
            },
            [](R& record, const JsonFields&, const QJsonObject& map, const QString& name) {
                record.*member = JsonFields(map, kTolerantJson).texts(name);
            }};
}

// A cloud form's read, its keys made texts once: a day's orders look up some hundred thousand
// fields, and a key made from its literal each time costs a good part of a lookup.
template <typename>
struct FieldOf;
// Recovers the record type from a table's element type, so that readCloud needs nothing but the
// table as its template argument.
template <typename R>
struct FieldOf<Field<R>> {
    using Record = R;
};

// The table is a template argument, not a parameter, so each table gets its own instantiation and
// with it its own static key array. A table passed at run time would have to share one array with
// others of the same type.
template <const auto& table>
auto readCloud(const QJsonObject& map)
{
    using Fields = std::remove_cvref_t<decltype(table)>;
    using Record = typename FieldOf<typename Fields::value_type>::Record;
    // Built on the first call for this table and kept for the rest of the run; the language makes
    // that first initialisation thread-safe. The texts are decoded as Latin-1, so the keys in the
    // tables must stay within it.
    static const std::array<QString, std::tuple_size_v<Fields>> keys = [] {
        std::array<QString, std::tuple_size_v<Fields>> made;
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i] = QString::fromLatin1(table[i].key);
        return made;
    }();
    const JsonFields fields(map, kTolerantJson);
    // Starts from a default record, not from CartPayment::make, so a cloud row lacking an id or a
    // time is not given a new one.
    Record record;
    // keys[i] was made from table[i], so both arrays share one index. Every entry is called even
    // when its key is missing, and decides itself what that means.
    for (std::size_t i = 0; i < keys.size(); ++i)
        table[i].read(record, fields, map, keys[i]);
    return record;
}

// ---- payments ----

// Read in this order: a missing id or time keeps the fresh one the reader starts from.
const fields::Table<CartPayment, 15> kDevicePaymentFields{
    keptText<&CartPayment::id>("id"),
    optionalName<&CartPayment::type, &PaymentTypes::fromDbName, anyText, true>("type"),
    orNull<&CartPayment::amount>("amount"),
    keptText<&CartPayment::timestamp>("timestamp"),
    orNull<&CartPayment::desc>("desc"),
    orNull<&CartPayment::received>("received"),
    orNull<&CartPayment::cashout>("cashout"),
    orNull<&CartPayment::cardFee>("cardFee"),
    orNull<&CartPayment::rounding>("rounding"),
    orNull<&CartPayment::orderId>("orderId"),
    orNull<&CartPayment::registerId>("registerId"),
    orNull<&CartPayment::accountId>("accountId"),
    orNull<&CartPayment::apiData>("apiData"),
    orNull<&CartPayment::transactionId>("transactionId"),
    // Line ids of any kind, as text; anything but a list is none.
    Field<CartPayment>{"paidItemIds",
                       [](const CartPayment& payment, QJsonObject& map, const QString& key) {
                           // Unset ids are written as null and an empty list as [], so the device
                           // form keeps the two apart.
                           map.insert(key, payment.paidItemIds
                                               ? QJsonValue(QJsonArray::fromStringList(*payment.paidItemIds))
                                               : QJsonValue());
                       },
                       [](CartPayment& payment, const JsonFields&, const QJsonObject& map, const QString& key) {
                           // Anything but a list returns before the assignment and leaves the ids
                           // of the starting payment as they are.
                           const QJsonValue ids = map.value(key);
                           if (!ids.isArray())
                               return;
                           QStringList texts;
                           for (const QJsonValue& element : ids.toArray())
                               texts.append(element.isString() ? element.toString() : element.toVariant().toString());
                           // A number is turned into text, so [12, "a"] becomes "12" and "a". The
                           // cloud form reads its list through `texts`, which leaves such an
                           // element out.
                           payment.paidItemIds = texts;
                       }},
};

// The keys are part of the stored form and differ from the device's: amount is "amt" here,
// received is "rcvd", timestamp is "date". A renamed key would no longer find the values in rows
// already stored.
const fields::Table<CartPayment, 15> kCloudPaymentFields{
    fields::plain<&CartPayment::id>("id"),
    optionalName<&CartPayment::type, &PaymentTypes::fromDbName, onlyText, false>("type"),
    fields::maybe<&CartPayment::desc>("desc"),
    fields::maybe<&CartPayment::received>("rcvd"),
    fields::maybe<&CartPayment::amount>("amt"),
    fields::maybe<&CartPayment::cashout>("out"),
    fields::maybe<&CartPayment::cardFee>("fee"),
    fields::maybe<&CartPayment::rounding>("rnd"),
    fields::plain<&CartPayment::timestamp>("date"),
    // Older writers kept the order and the register under their device keys.
    Field<CartPayment>{"ordId", fields::maybe<&CartPayment::orderId>("ordId").write,
                       [](CartPayment& payment, const JsonFields& fields, const QJsonObject&, const QString& key) {
                           // The current key wins, and the older one is tried only when it gave
                           // nothing. Writing uses "ordId" alone, so a row read through "orderId"
                           // and then saved again moves to the current key.
                           payment.orderId = fields.optional<QString>(key);
                           if (!payment.orderId)
                               payment.orderId = fields.optional<QString>(QStringLiteral("orderId"));
                       }},
    Field<CartPayment>{"regId", fields::maybe<&CartPayment::registerId>("regId").write,
                       [](CartPayment& payment, const JsonFields& fields, const QJsonObject&, const QString& key) {
                           // Same order as for the order id: "regId" first, then "registerId",
                           // with only "regId" written.
                           payment.registerId = fields.optional<QString>(key);
                           if (!payment.registerId)
                               payment.registerId = fields.optional<QString>(QStringLiteral("registerId"));
                       }},
    fields::maybe<&CartPayment::accountId>("actId"),
    fields::maybe<&CartPayment::apiData>("apiData"),
    fields::maybe<&CartPayment::transactionId>("txId"),
    Field<CartPayment>{"paidIds",
                       [](const CartPayment& payment, QJsonObject& map, const QString& key) {
                           // Unlike the device form, an empty list is left out like an unset one,
                           // so after a trip through the cloud the two can no longer be told
                           // apart.
                           if (payment.paidItemIds && !payment.paidItemIds->isEmpty())
                               map.insert(key, QJsonArray::fromStringList(*payment.paidItemIds));
                       },
                       [](CartPayment& payment, const JsonFields& fields, const QJsonObject& map, const QString& key) {
                           if (map.value(key).isArray())
                               payment.paidItemIds = fields.texts(key);
                       }},
};

// ---- code offers ----

// The code and value are there (the readers check first).
const fields::Table<CartOffer, 9> kDeviceOfferFields{
    Field<CartOffer>{"code",
                     [](const CartOffer& offer, QJsonObject& map, const QString& key) { map.insert(key, offer.code); },
                     [](CartOffer& offer, const JsonFields&, const QJsonObject& map, const QString& key) {
                         offer.code = map.value(key).toString();
                     }},
    Field<CartOffer>{"type",
                     [](const CartOffer& offer, QJsonObject& map, const QString& key) {
                         map.insert(key, dbName(offer.type));
                     },
                     [](CartOffer& offer, const JsonFields& fields, const QJsonObject&, const QString& key) {
                         // Stored as "PCT" or "AMT" and matched without case; a missing or
                         // unrecognised type reads as percent.
                         offer.type = DiscountTypes::fromDbName(fields.textForm(key));
                     }},
    fields::plain<&CartOffer::value>("value"),
    fields::maybe<&CartOffer::minSpend>("minSpend"),
    textList<&CartOffer::cats>("cats"),
    textList<&CartOffer::prods>("prods"),
    trueOnly<&CartOffer::counted>("counted"),
    fields::maybe<&CartOffer::marker>("marker"),
    fields::maybe<&CartOffer::idem>("idem"),
};

// Carries the same offer as the device table with two differences in shape: the type is stored
// under "kind" in its own lower-case texts, and the two scope lists sit together in a nested
// object.
const fields::Table<CartOffer, 8> kCloudOfferFields{
    fields::plain<&CartOffer::code>("code"),
    Field<CartOffer>{"kind",
                     [](const CartOffer& offer, QJsonObject& map, const QString& key) {
                         map.insert(key, offer.type == DiscountType::percent ? QStringLiteral("pct")
                                                                             : QStringLiteral("amt"));
                     },
                     [](CartOffer& offer, const JsonFields& fields, const QJsonObject&, const QString& key) {
                         // Compares the exact text, without going through DiscountTypes. A missing
                         // kind is an empty optional, which is unequal to "amt", and so gives
                         // percent.
                         offer.type = fields.optional<QString>(key) == QStringLiteral("amt") ? DiscountType::amount
                                                                                             : DiscountType::percent;
                     }},
    fields::plain<&CartOffer::value>("value"),
    fields::maybe<&CartOffer::minSpend>("minSpend"),
    // The categories and products of a scoped offer, in one map.
    Field<CartOffer>{"scope",
                     [](const CartOffer& offer, QJsonObject& map, const QString& key) {
                         // An offer on the whole order gets no "scope" key at all.
                         if (!offer.isScoped())
                             return;
                         QJsonObject scope;
                         // Borrows only the write function of a textList entry. Its own key goes
                         // unused, because the key to write is passed as the last argument. An
                         // offer on the category "drinks" alone gives {"cats":["drinks"]}, since
                         // the empty product list writes nothing.
                         textList<&CartOffer::cats>("").write(offer, scope, QStringLiteral("cats"));
                         textList<&CartOffer::prods>("").write(offer, scope, QStringLiteral("prods"));
                         map.insert(key, scope);
                     },
                     [](CartOffer& offer, const JsonFields& fields, const QJsonObject&, const QString& key) {
                         // A missing scope is replaced by an empty object, so both lists come out
                         // empty and the offer counts as unscoped.
                         const JsonFields scope(fields.valueOr<QJsonObject>(key, {}), kTolerantJson);
                         offer.cats = scope.texts(QStringLiteral("cats"));
                         offer.prods = scope.texts(QStringLiteral("prods"));
                     }},
    trueOnly<&CartOffer::counted>("counted"),
    fields::maybe<&CartOffer::marker>("marker"),
    fields::maybe<&CartOffer::idem>("idem"),
};

// ---- fulfilment ----

const fields::Table<Address, 7> kDeviceAddressFields{
    whenSet<&Address::line1, anyText>("line1"),       whenSet<&Address::line2, anyText>("line2"),
    whenSet<&Address::suburb, anyText>("suburb"),     whenSet<&Address::city, anyText>("city"),
    whenSet<&Address::postcode, anyText>("postcode"), whenSet<&Address::country, anyText>("country"),
    whenSet<&Address::notes, anyText>("notes"),
};

// An empty text is left out.
const fields::Table<Address, 7> kCloudAddressFields{
    fields::maybeText<&Address::line1>("line1"),       fields::maybeText<&Address::line2>("line2"),
    fields::maybeText<&Address::suburb>("suburb"),     fields::maybeText<&Address::city>("city"),
    fields::maybeText<&Address::postcode>("postcode"), fields::maybeText<&Address::country>("country"),
    fields::maybeText<&Address::notes>("notes"),
};

// Shared by both fulfilment tables, which differ only in how the type's text is read, so the
// pickup fallback is set in one place.
template <TextReader text>
constexpr auto fulfilmentType(const char* key)
{
    return nameOr<&Fulfilment::type, &FulfilmentTypes::fromDbName, FulfilmentType::pickup, text>(key);
}

const fields::Table<Fulfilment, 8> kDeviceFulfilmentFields{
    fulfilmentType<anyText>("type"),
    Field<Fulfilment>{"address",
                      [](const Fulfilment& fulfilment, QJsonObject& map, const QString& key) {
                          // The address is written through its own table into a nested object.
                          // With no address the key is left out, but an address with nothing set
                          // is still written, as an empty object.
                          if (fulfilment.address)
                              map.insert(key, fields::write(*fulfilment.address, kDeviceAddressFields));
                      },
                      [](Fulfilment& fulfilment, const JsonFields& fields, const QJsonObject&, const QString& key) {
                          // Fills the address only when an object is there, so "no address" does
                          // not turn into an address with no lines.
                          if (const std::optional<QJsonObject> address = fields.optional<QJsonObject>(key))
                              fulfilment.address = fields::read(*address, kDeviceAddressFields);
                      }},
    whenSet<&Fulfilment::wantedBy, anyText>("wantedBy"),
    whenSet<&Fulfilment::deliveryDate, anyText>("deliveryDate"),
    whenSet<&Fulfilment::phone, anyText>("phone"),
    whenSet<&Fulfilment::email, anyText>("email"),
    whenSet<&Fulfilment::deliveryOption, anyText>("deliveryOption"),
    whenSet<&Fulfilment::deliveryName, anyText>("deliveryName"),
};

// Uses the device's keys except for the address, which is "addr" here, and reads texts only as
// texts.
const fields::Table<Fulfilment, 8> kCloudFulfilmentFields{
    fulfilmentType<onlyText>("type"),
    Field<Fulfilment>{"addr",
                      [](const Fulfilment& fulfilment, QJsonObject& map, const QString& key) {
                          if (fulfilment.address)
                              map.insert(key, fields::write(*fulfilment.address, kCloudAddressFields));
                      },
                      [](Fulfilment& fulfilment, const JsonFields& fields, const QJsonObject&, const QString& key) {
                          // The nested address goes through readCloud as well, which gives it the
                          // tolerant reading and its own prepared keys.
                          if (const std::optional<QJsonObject> address = fields.optional<QJsonObject>(key))
                              fulfilment.address = readCloud<kCloudAddressFields>(*address);
                      }},
    fields::maybe<&Fulfilment::wantedBy>("wantedBy"),
    fields::maybe<&Fulfilment::deliveryDate>("deliveryDate"),
    fields::maybe<&Fulfilment::deliveryOption>("deliveryOption"),
    fields::maybe<&Fulfilment::deliveryName>("deliveryName"),
    fields::maybe<&Fulfilment::phone>("phone"),
    fields::maybe<&Fulfilment::email>("email"),
};

}  // namespace
}  // namespace cart_form_tables

QJsonObject CartPayment::toMap() const
{
    return fields::write(*this, cart_form_tables::kDevicePaymentFields);
}

CartPayment CartPayment::fromMap(const QJsonObject& map, const Clock& clock)
{
    // The record made here supplies the id and time when the map has none. The optional fields are
    // overwritten in any case, so a missing amount ends as none whatever the fresh payment held.
    return fields::read(map, cart_form_tables::kDevicePaymentFields, {}, make(std::nullopt, std::nullopt, clock));
}

QJsonObject paymentToCloud(const CartPayment& payment)
{
    return fields::write(payment, cart_form_tables::kCloudPaymentFields);
}

CartPayment paymentFromCloud(const QJsonObject& map)
{
    return cart_form_tables::readCloud<cart_form_tables::kCloudPaymentFields>(map);
}

QJsonObject CartOffer::toMap() const
{
    return fields::write(*this, cart_form_tables::kDeviceOfferFields);
}

std::optional<CartOffer> CartOffer::fromMap(const QJsonValue& value)
{
    // A kind other than an object is turned away first, so a null or missing offer gives none and
    // not a failure.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject map = value.toObject();
    // Must run before the table read, which takes the code as present and would make an empty one
    // of anything but a text. An object with a code and no value gives none, not an offer worth 0.
    if (!JsonFields(map, kTolerantJson).optional<QString>(QStringLiteral("code"))
        || !JsonFields(map).optional<double>(QStringLiteral("value")))
        return std::nullopt;
    return fields::read(map, cart_form_tables::kDeviceOfferFields);
}

QJsonObject offerToCloud(const CartOffer& offer)
{
    return fields::write(offer, cart_form_tables::kCloudOfferFields);
}

std::optional<CartOffer> offerFromCloud(const QJsonValue& value)
{
    // Taken before the kind is checked: toObject gives an empty object for any other kind, and the
    // check below then returns none.
    const QJsonObject map = value.toObject();
    const JsonFields row(map, kTolerantJson);
    // The tests ask whether a value is there, not whether it is above zero, so an offer with a
    // value of 0 is still read.
    if (!value.isObject() || !row.optional<QString>(QStringLiteral("code"))
        || !row.optional<double>(QStringLiteral("value")))
        return std::nullopt;
    return cart_form_tables::readCloud<cart_form_tables::kCloudOfferFields>(map);
}

QJsonObject Address::toMap() const
{
    return fields::write(*this, cart_form_tables::kDeviceAddressFields);
}

Address Address::fromMap(const QJsonObject& map)
{
    // An empty map gives an address with every line unset, never a failure for a missing line.
    return fields::read(map, cart_form_tables::kDeviceAddressFields);
}

QJsonObject Fulfilment::toMap() const
{
    return fields::write(*this, cart_form_tables::kDeviceFulfilmentFields);
}

Fulfilment Fulfilment::fromMap(const QJsonObject& map)
{
    // A map without a type reads as pickup, so every fulfilment has a type after reading.
    return fields::read(map, cart_form_tables::kDeviceFulfilmentFields);
}

QJsonObject fulfilmentToCloud(const Fulfilment& fulfilment)
{
    // Drops the address lines that are empty texts, which the device form keeps; reading the cloud
    // form back then gives them as none.
    return fields::write(fulfilment, cart_form_tables::kCloudFulfilmentFields);
}

Fulfilment fulfilmentFromCloud(const QJsonObject& map)
{
    // Takes the cloud keys only: a map in the device form would lose its address here, since that
    // sits under "address" and not "addr".
    return cart_form_tables::readCloud<cart_form_tables::kCloudFulfilmentFields>(map);
}

}  // namespace brelvo
