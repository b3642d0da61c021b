#include "features/pos/model/cart_item_forms.h"

#include "features/pos/model/cart_fields.h"
#include "utils/json_fields.h"

#include <QJsonArray>

#include <array>
#include <concepts>

namespace brelvo {

namespace {

constexpr std::size_t kForms = 3;

// How a form writes a field without a value (none, or an empty list).
enum class Unset : quint8 {
    omitted,
    null,
    blank,      // ""
    zero,       // 0
    emptyList,  // []
};

// What a field holds, and so how the local form reads it; the row's forms read a value of
// another kind as absent.
enum class Kind : quint8 {
    text,     // another kind fails
    anyText,  // any value, as text
    number,   // another kind fails
    list,     // maps or their JSON texts; another kind fails
};

class FieldReader;

// `get` gives undefined for a field without a value: texts as texts, numbers as numbers, lists as
// arrays of maps of the same form. `set` reads the field through `reader` in its form's rules.
template <typename Record>
struct FormField {
    std::array<const char*, kForms> keys;  // by CartItemForm; nullptr: that form does not keep it
    std::array<Unset, kForms> unset;
    Kind kind;
    QJsonValue (*get)(const Record&, CartItemForm);
    void (*set)(Record&, const FieldReader& reader, const QString& key, Kind kind);
};

// One map in the rules of its form.
class FieldReader {
public:
    FieldReader(const QJsonObject& map, CartItemForm form)
        : m_map(map), m_fields(map, form == CartItemForm::local ? FieldRules{} : kTolerantJson), m_form(form)
    {
    }

    CartItemForm form() const { return m_form; }

    std::optional<QString> text(const QString& key, Kind kind) const
    {
        return kind == Kind::anyText && m_form == CartItemForm::local ? m_fields.textForm(key)
                                                                      : m_fields.optional<QString>(key);
    }
    std::optional<double> number(const QString& key) const { return m_fields.optional<double>(key); }
    QList<QJsonObject> maps(const QString& key) const
    {
        if (m_form == CartItemForm::local)
            return cart_fields::objects(m_map, key).value_or(QList<QJsonObject>{});
        QList<QJsonObject> maps;
        for (const QJsonValue& element : m_fields.valueOr<QJsonArray>(key, {}))
            maps.append(element.toObject());
        return maps;
    }

private:
    const QJsonObject& m_map;
    JsonFields m_fields;
    CartItemForm m_form;
};

template <typename Member>
struct MemberTraits;
template <typename Record, typename Value>
struct MemberTraits<Value Record::*> {
    using RecordType = Record;
    using ValueType = Value;
};
template <auto member>
using RecordOf = typename MemberTraits<decltype(member)>::RecordType;

const QJsonValue kUndefined(QJsonValue::Undefined);

// An optional text or number as it is.
template <auto member>
QJsonValue plain(const RecordOf<member>& record, CartItemForm)
{
    const auto& value = record.*member;
    return value ? QJsonValue(*value) : kUndefined;
}

template <auto member>
void assignPlain(RecordOf<member>& record, const FieldReader& reader, const QString& key, Kind kind)
{
    using Value = typename MemberTraits<decltype(member)>::ValueType::value_type;
    if constexpr (std::same_as<Value, QString>)
        record.*member = reader.text(key, kind);
    else
        record.*member = reader.number(key);
}

// An optional enumeration as its stored text.
template <auto member>
QJsonValue code(const RecordOf<member>& record, CartItemForm)
{
    const auto& value = record.*member;
    return value ? QJsonValue(dbName(*value)) : kUndefined;
}

template <typename Record, std::size_t N>
QJsonObject toForm(const Record& record, const std::array<FormField<Record>, N>& fields, CartItemForm form)
{
    // Latin-1 keys: every line is written out on each change of a sale, and a key first made a
    // QString costs about as much as its value.
    const auto at = static_cast<std::size_t>(form);
    QJsonObject map;
    for (const FormField<Record>& field : fields) {
        if (!field.keys[at])
            continue;
        QJsonValue value = field.get(record, form);
        if (value.isUndefined() || (value.isArray() && value.toArray().isEmpty())) {
            switch (field.unset[at]) {
            case Unset::omitted: continue;
            case Unset::null: value = QJsonValue(QJsonValue::Null); break;
            case Unset::blank: value = QString(); break;
            case Unset::zero: value = 0.0; break;
            case Unset::emptyList: value = QJsonArray(); break;
            }
        }
        map.insert(QLatin1StringView(field.keys[at]), value);
    }
    return map;
}

// The keys of a record's table as texts, made once: a lookup by a key made a QString first costs
// about as much as the read itself. One table per record type.
template <typename Record, std::size_t N>
const std::array<std::array<QString, kForms>, N>& keyTexts(const std::array<FormField<Record>, N>& fields)
{
    static const std::array<std::array<QString, kForms>, N> texts = [&fields] {
        std::array<std::array<QString, kForms>, N> made;
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t form = 0; form < kForms; ++form)
                if (fields[i].keys[form])
                    made[i][form] = QLatin1String(fields[i].keys[form]);
        return made;
    }();
    return texts;
}

template <typename Record, std::size_t N>
Record fromForm(const QJsonObject& map, const std::array<FormField<Record>, N>& fields, CartItemForm form)
{
    const auto at = static_cast<std::size_t>(form);
    const std::array<std::array<QString, kForms>, N>& keys = keyTexts(fields);
    const FieldReader reader(map, form);
    Record record;
    for (std::size_t i = 0; i < N; ++i)
        if (fields[i].keys[at])
            fields[i].set(record, reader, keys[i][at], fields[i].kind);
    return record;
}

template <typename Record, typename Write>
QJsonValue listOf(const QList<Record>& records, CartItemForm form, Write write)
{
    QJsonArray maps;
    for (const Record& record : records)
        maps.append(write(record, form));
    return maps;
}

template <typename Record, typename Read>
QList<Record> listFrom(const FieldReader& reader, const QString& key, Read read)
{
    QList<Record> records;
    for (const QJsonObject& map : reader.maps(key))
        records.append(read(map, reader.form()));
    return records;
}

using U = Unset;

// clang-format off
// Each row: the keys by form (local, row, kitchen), how each form writes the field unset, what it
// holds, and its reader and writer.
const std::array<FormField<CartItemOption>, 4> kOptionFields{{
    {{"id", "id", "id"}, {U::null, U::blank, U::blank}, Kind::text,
     plain<&CartItemOption::id>, assignPlain<&CartItemOption::id>},
    {{"name", "name", "name"}, {U::null, U::blank, U::blank}, Kind::text,
     plain<&CartItemOption::name>, assignPlain<&CartItemOption::name>},
    {{"staffName", "sName", "sName"}, {U::omitted, U::omitted, U::omitted}, Kind::anyText,
     plain<&CartItemOption::staffName>, assignPlain<&CartItemOption::staffName>},
    {{"price", "price", nullptr}, {U::null, U::omitted, U::omitted}, Kind::number,
     plain<&CartItemOption::price>, assignPlain<&CartItemOption::price>},
}};

// Adjustments are not part of a kitchen line.
const std::array<FormField<CartItemAdjustment>, 2> kAdjustmentFields{{
    {{"name", "name", nullptr}, {U::null, U::blank, U::omitted}, Kind::text,
     plain<&CartItemAdjustment::name>, assignPlain<&CartItemAdjustment::name>},
    {{"percent", "amt", nullptr}, {U::null, U::omitted, U::omitted}, Kind::number,
     plain<&CartItemAdjustment::percent>, assignPlain<&CartItemAdjustment::percent>},
}};

// The row keeps no loyalty programme; a kitchen line keeps no prices, product type, variant id
// or adjustments.
const std::array<FormField<CartItem>, 18> kLineFields{{
    {{"id", "id", "id"}, {U::null, U::blank, U::blank}, Kind::anyText,
     plain<&CartItem::id>, assignPlain<&CartItem::id>},
    {{"productId", "prdId", "prdId"}, {U::null, U::blank, U::omitted}, Kind::anyText,
     plain<&CartItem::productId>, assignPlain<&CartItem::productId>},
    {{"categoryId", "catId", "catId"}, {U::null, U::omitted, U::omitted}, Kind::anyText,
     plain<&CartItem::categoryId>, assignPlain<&CartItem::categoryId>},
    {{"productType", "prdType", nullptr}, {U::null, U::omitted, U::omitted}, Kind::anyText,
     code<&CartItem::productType>,
     [](CartItem& line, const FieldReader& reader, const QString& key, Kind kind) {
         line.productType = ProductTypes::fromDbName(reader.text(key, kind));
     }},
    {{"name", "name", "name"}, {U::null, U::blank, U::blank}, Kind::anyText,
     plain<&CartItem::name>, assignPlain<&CartItem::name>},
    {{"staffName", "sName", "sName"}, {U::omitted, U::omitted, U::omitted}, Kind::anyText,
     plain<&CartItem::staffName>, assignPlain<&CartItem::staffName>},
    {{"note", "note", "note"}, {U::null, U::omitted, U::omitted}, Kind::anyText,
     plain<&CartItem::note>, assignPlain<&CartItem::note>},
    {{"basePrice", "base", nullptr}, {U::null, U::omitted, U::omitted}, Kind::number,
     plain<&CartItem::basePrice>, assignPlain<&CartItem::basePrice>},
    {{"discount", "disc", nullptr}, {U::null, U::omitted, U::omitted}, Kind::number,
     plain<&CartItem::discount>, assignPlain<&CartItem::discount>},
    // Percent, the default, is not written.
    {{"discType", "discType", nullptr}, {U::omitted, U::omitted, U::omitted}, Kind::text,
     [](const CartItem& line, CartItemForm) {
         return line.discountType != DiscountType::percent ? QJsonValue(dbName(line.discountType)) : kUndefined;
     },
     [](CartItem& line, const FieldReader& reader, const QString& key, Kind kind) {
         line.discountType = DiscountTypes::fromDbName(reader.text(key, kind));
     }},
    {{"price", "price", nullptr}, {U::null, U::omitted, U::omitted}, Kind::number,
     plain<&CartItem::price>, assignPlain<&CartItem::price>},
    {{"quantity", "qty", "qty"}, {U::null, U::omitted, U::zero}, Kind::number,
     plain<&CartItem::quantity>, assignPlain<&CartItem::quantity>},
    {{"options", "options", "options"}, {U::emptyList, U::omitted, U::omitted}, Kind::list,
     [](const CartItem& line, CartItemForm form) { return listOf(line.options, form, &cartItemOptionToForm); },
     [](CartItem& line, const FieldReader& reader, const QString& key, Kind) {
         line.options = listFrom<CartItemOption>(reader, key, &cartItemOptionFromForm);
     }},
    {{"adjustments", "adj", nullptr}, {U::emptyList, U::omitted, U::omitted}, Kind::list,
     [](const CartItem& line, CartItemForm form) {
         return listOf(line.adjustments, form, &cartItemAdjustmentToForm);
     },
     [](CartItem& line, const FieldReader& reader, const QString& key, Kind) {
         line.adjustments = listFrom<CartItemAdjustment>(reader, key, &cartItemAdjustmentFromForm);
     }},
    {{"loyaltyProgramId", nullptr, nullptr}, {U::omitted, U::omitted, U::omitted}, Kind::anyText,
     plain<&CartItem::loyaltyProgramId>, assignPlain<&CartItem::loyaltyProgramId>},
    {{"variantId", "varId", nullptr}, {U::omitted, U::omitted, U::omitted}, Kind::anyText,
     plain<&CartItem::variantId>, assignPlain<&CartItem::variantId>},
    {{"variantLabel", "varLbl", "varLbl"}, {U::omitted, U::omitted, U::omitted}, Kind::anyText,
     plain<&CartItem::variantLabel>, assignPlain<&CartItem::variantLabel>},
    {{"course", "course", "course"}, {U::omitted, U::omitted, U::omitted}, Kind::anyText,
     code<&CartItem::course>,
     [](CartItem& line, const FieldReader& reader, const QString& key, Kind kind) {
         line.course = Courses::fromDbName(reader.text(key, kind));
     }},
}};
// clang-format on

}  // namespace

QJsonObject cartItemToForm(const CartItem& line, CartItemForm form)
{
    return toForm(line, kLineFields, form);
}

CartItem cartItemFromForm(const QJsonObject& map, CartItemForm form)
{
    return fromForm(map, kLineFields, form);
}

QJsonObject cartItemOptionToForm(const CartItemOption& option, CartItemForm form)
{
    return toForm(option, kOptionFields, form);
}

CartItemOption cartItemOptionFromForm(const QJsonObject& map, CartItemForm form)
{
    return fromForm(map, kOptionFields, form);
}

QJsonObject cartItemAdjustmentToForm(const CartItemAdjustment& adjustment, CartItemForm form)
{
    return toForm(adjustment, kAdjustmentFields, form);
}

CartItemAdjustment cartItemAdjustmentFromForm(const QJsonObject& map, CartItemForm form)
{
    return fromForm(map, kAdjustmentFields, form);
}

}  // namespace brelvo
