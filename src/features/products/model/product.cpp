/*
 * Reads and writes catalogue products as JSON, and makes changed copies of them. Reading has two
 * ways: Product::fromJson takes a parsed object and throws on bad input, while fromCompactJson
 * runs StoredProductReader over the raw text and gives none where it can't read it. The reader
 * handles plain fields itself and hands nested lists and maps to the same helper functions that
 * fromJson uses. The two ways must give equal products, so a change to a key, a default or a
 * conversion belongs in toJson, in fromJson and in the reader together.
 */
#include "features/products/model/product.h"

#include "exceptions/format_exception.h"
#include "utils/json_cursor.h"
#include "utils/json_fields.h"
#include "utils/record_copy.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace brelvo {

namespace {

// The narrowing to int is the same as in StoredProductReader::optionalWhole, so both ways of
// reading give the same sortWeb.
std::optional<int> optionalInt(const JsonFields& fields, const QString& key)
{
    const std::optional<qint64> value = fields.optional<qint64>(key);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

// toObject turns a value of another kind into an empty object, so without this check a stray
// number in a list would read as an element with no fields. The key serves the message alone.
QJsonObject objectElement(const QJsonValue& value, const QString& key)
{
    if (!value.isObject())
        throw FormatException(QStringLiteral("\"%1\" must hold objects").arg(key));
    return value.toObject();
}

// One bad element throws and gives up the whole list. The signature is fixed: the reader passes
// this function to parsedList as a pointer, as it does variantDimsFrom and variantsFrom.
QList<ProductOption> optionsFrom(const QJsonArray& list)
{
    QList<ProductOption> options;
    for (const QJsonValue& option : list)
        options.append(ProductOption::fromJson(objectElement(option, "options")));
    return options;
}

// The object's keys become the map's keys, which carriedSiteIds later returns as the shop ids.
QMap<QString, ProductSiteEntry> sitesFrom(const QJsonObject& entries)
{
    QMap<QString, ProductSiteEntry> sites;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        sites.insert(it.key(), ProductSiteEntry::fromJson(objectElement(it.value(), "sites")));
    return sites;
}

QList<VariantDim> variantDimsFrom(const QJsonArray& list)
{
    QList<VariantDim> dims;
    for (const QJsonValue& value : list) {
        const JsonFields dim(objectElement(value, "variantDims"));
        dims.append({dim.valueOr<QString>("name", {}), dim.texts("values")});
    }
    return dims;
}

QList<ProductVariant> variantsFrom(const QJsonArray& list)
{
    QList<ProductVariant> variants;
    for (const QJsonValue& value : list)
        variants.append(ProductVariant::fromJson(objectElement(value, "variants")));
    return variants;
}

// The compact text the device store keeps of a product, read straight into the record: no
// document, object or value is built on the way. It reads only the plain form that `toJson`
// writes; anything else (an unknown or repeated key, a field of another kind, a number outside
// what it reads exactly) gives none, and the caller's `fromJson` of the parsed text says what
// is wrong. What it reads is what `fromJson` reads from the same text, value for value.
class StoredProductReader : JsonCursor {
public:
    // The cursor runs over the caller's bytes, so they must outlive the reader.
    explicit StoredProductReader(QByteArrayView text) : JsonCursor(text.data(), text.data() + text.size()) {}

    std::optional<Product> product()
    {
        Product product;
        // Type and course are held as text until the whole product is read, then mapped by the
        // functions fromJson uses, so a name is understood alike in both.
        std::optional<QString> type;
        std::optional<QString> course;
        bool hasId = false;
        bool hasName = false;
        // One bit for each Field, by its index: price is 4, so a second "price" finds bit 4 set
        // and is refused. The 22 fields fit in the 32 bits; more than 32 would need a wider type.
        std::uint32_t seen = 0;
        // The result can be ignored, because each failure inside members goes through fail and is
        // kept in m_ok.
        members([&](std::string_view key) {
            const int field = fieldIndex(key);
            if (field < 0 || (seen & (1u << field)))
                return false;
            seen |= 1u << field;
            switch (Field(field)) {
            // text wants a quoted string, so a null id or name fails here, while the optional
            // fields take null.
            case Field::id: return hasId = text(product.id);
            case Field::name: return hasName = text(product.name);
            case Field::description: return optionalText(product.description);
            case Field::categoryId: return optionalText(product.categoryId);
            case Field::price: return optionalNumber(product.price);
            case Field::costPrice: return optionalNumber(product.costPrice);
            case Field::barcode: return optionalText(product.barcode);
            case Field::lastEdit: return optionalText(product.lastEdit);
            case Field::type: return optionalText(type);
            case Field::options: return parsedList(product.options, optionsFrom);
            case Field::imageKeys: return texts(product.imageKeys);
            case Field::webImgKeys: return texts(product.webImgKeys);
            case Field::thumbB64: return optionalText(product.thumbB64);
            case Field::webName: return optionalText(product.webName);
            case Field::webDescription: return optionalText(product.webDescription);
            case Field::visibleToCustomer: return flag(product.visibleToCustomer);
            case Field::sortWeb: return optionalWhole(product.sortWeb);
            case Field::consumes: return consumes(product.consumes);
            case Field::sites: return sites(product.sites);
            case Field::variantDims: return parsedList(product.variantDims, variantDimsFrom);
            case Field::variants: return parsedList(product.variants, variantsFrom);
            case Field::course: return optionalText(course);
            }
            return false;
        });
        skipBlanks();
        // Text left over after the closing brace refuses the product, as does a missing id or
        // name; the other fields keep their defaults when absent.
        if (!m_ok || m_at != m_end || !hasId || !hasName)
            return std::nullopt;
        product.type = ProductTypes::fromDbName(type);
        product.course = Courses::fromDbName(course);
        return product;
    }

private:
    // The order must match the names in fieldIndex, since a key's position there is cast to a
    // Field. A field added or moved in one list alone would send values to the wrong member.
    enum class Field {
        id,
        name,
        description,
        categoryId,
        price,
        costPrice,
        barcode,
        lastEdit,
        type,
        options,
        imageKeys,
        webImgKeys,
        thumbB64,
        webName,
        webDescription,
        visibleToCustomer,
        sortWeb,
        consumes,
        sites,
        variantDims,
        variants,
        course,
    };
    // Gives the position of the key, such as 4 for "price", or -1 for an unknown one.
    static int fieldIndex(std::string_view key)
    {
        static constexpr std::string_view names[] = {"id",       "name",      "description",    "categoryId",
                                                     "price",    "costPrice", "barcode",        "lastEdit",
                                                     "type",     "options",   "imageKeys",      "webImgKeys",
                                                     "thumbB64", "webName",   "webDescription", "visibleToCustomer",
                                                     "sortWeb",  "consumes",  "sites",          "variantDims",
                                                     "variants", "course"};
        for (int i = 0; i < int(std::size(names)); ++i)
            if (names[i] == key)
                return i;
        return -1;
    }

    // Sets the flag and returns false in one go, so a caller can write `return fail()`.
    bool fail() { return m_ok = false; }
    // On a mismatch only blanks have been passed, so the caller can go on to try another reading
    // at the same place. It doesn't look at what follows the word: "nullx" matches "null", and the
    // x then fails where a comma or a closing bracket is due.
    bool word(std::string_view w)
    {
        skipBlanks();
        if (std::size_t(m_end - m_at) < w.size() || std::string_view(m_at, w.size()) != w)
            return false;
        m_at += w.size();
        return true;
    }

    // `{` members `}`, each key handed to `member`, which reads its value.
    template <typename Member>
    bool members(Member member)
    {
        if (!take('{'))
            return fail();
        if (take('}'))
            return true;
        // After a comma another key must follow, so {"id":"a",} is refused.
        do {
            std::string_view key;
            bool plain = false;
            // A key with an escape or a byte outside printable ASCII is refused rather than
            // decoded. The comparison in fieldIndex is byte by byte and would not know an escaped
            // spelling of a key.
            if (!stringToken(key, plain) || !plain || !take(':'))
                return fail();
            // The token still has its quotes: "price" is 7 bytes long, and substr(1, 5) leaves the
            // 5 of the name.
            if (!member(key.substr(1, key.size() - 2)))
                return fail();
        } while (take(','));
        return take('}') || fail();
    }
    // `[` elements `]`, each read by `element`.
    template <typename Element>
    bool elements(Element element)
    {
        // Works like members, without the keys: a failing element sets m_ok through fail, so the
        // product is refused even if a caller ignored the result.
        if (!take('['))
            return fail();
        if (take(']'))
            return true;
        do {
            if (!element())
                return fail();
        } while (take(','));
        return take(']') || fail();
    }

    // A string token, quotes included; `plain` when it holds printable ASCII only, no escape.
    bool stringToken(std::string_view& token, bool& plain)
    {
        skipBlanks();
        if (m_at == m_end || *m_at != '"')
            return false;
        const char* start = m_at++;
        plain = true;
        while (m_at != m_end && *m_at != '"') {
            // Taken as unsigned, because where char is signed the bytes of a UTF-8 sequence are
            // negative.
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '\\' || c < 0x20 || c >= 0x7f) {
                plain = false;
                // Steps over the byte after a backslash, so that an escaped quote doesn't end the
                // string. A backslash as the very last byte has nothing to escape and fails.
                if (c == '\\' && ++m_at == m_end)
                    return false;
            }
            ++m_at;
        }
        // The input ended before the closing quote.
        if (m_at == m_end)
            return false;
        ++m_at;
        // A view into the input, not a copy.
        token = std::string_view(start, m_at - start);
        return true;
    }
    bool text(QString& out)
    {
        std::string_view token;
        bool plain = false;
        if (!stringToken(token, plain))
            return false;
        if (plain) {
            // For ASCII, Latin-1 gives the same characters without any decoding. The offset and
            // the length less 2 drop the quotes.
            out = QString::fromLatin1(token.data() + 1, qsizetype(token.size()) - 2);
            return true;
        }
        // Escapes and other than ASCII are read by Qt's own parser, so the text is the one it reads.
        QJsonParseError error;
        // The string is put into an array, as "[" + token + "]", because a document's top level is
        // an array or an object; its one element is then taken out again.
        const QByteArray wrapped = '[' + QByteArray(token.data(), qsizetype(token.size())) + ']';
        const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
        if (error.error != QJsonParseError::NoError)
            return false;
        out = document.array().at(0).toString();
        return true;
    }
    bool optionalText(std::optional<QString>& out)
    {
        // null is tried before the string, and word leaves the cursor in place for text when it
        // doesn't match.
        if (word("null")) {
            out.reset();
            return true;
        }
        // Read into a local first, so a failed read leaves `out` as it was.
        QString value;
        if (!text(value))
            return false;
        out = std::move(value);
        return true;
    }
    bool flag(bool& out)
    {
        if (word("true"))
            out = true;
        else if (word("false") || word("null"))
            out = false;
        else
            return false;
        return true;
    }
    // A JSON number. One without fraction or exponent reads as the whole number it is (as Qt
    // keeps it); one past 64 bits, or a double out of range, is not read here.
    bool number(double& value, std::optional<qint64>& whole)
    {
        skipBlanks();
        const char* start = m_at;
        if (m_at != m_end && *m_at == '-')
            ++m_at;
        // Passes over a run of digits and returns how many there were; 0 means a digit was due and
        // missing.
        const auto digits = [this] {
            const char* from = m_at;
            while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
            return m_at - from;
        };
        const char* intStart = m_at;
        const auto intDigits = digits();
        // JSON allows no leading zero: "0" and "0.5" pass, "07" does not, nor does a lone minus.
        if (intDigits == 0 || (*intStart == '0' && intDigits > 1))
            return false;
        bool isWhole = true;
        if (m_at != m_end && *m_at == '.') {
            ++m_at;
            isWhole = false;
            if (digits() == 0)
                return false;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            isWhole = false;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (digits() == 0)
                return false;
        }
        // "12" sets both results, whole to 12 and value to 12.0. "12.0" takes the other path and
        // leaves whole empty, which optionalWhole relies on.
        if (isWhole) {
            qint64 n = 0;
            // from_chars reports a number past the range of qint64, such as 9223372036854775808,
            // as an error instead of wrapping it.
            const auto [end, error] = std::from_chars(start, m_at, n);
            if (error != std::errc() || end != m_at)
                return false;
            whole = n;
            value = double(n);
            return true;
        }
        const auto [end, error] = std::from_chars(start, m_at, value);
        // A zero's sign is left to Qt's parse, which may keep it as the whole number 0.
        return error == std::errc() && end == m_at && std::isfinite(value) && value != 0;
    }
    bool optionalNumber(std::optional<double>& out)
    {
        if (word("null")) {
            out.reset();
            return true;
        }
        double value = 0;
        std::optional<qint64> whole;
        if (!number(value, whole))
            return false;
        out = value;
        return true;
    }
    bool optionalWhole(std::optional<int>& out)
    {
        if (word("null")) {
            out.reset();
            return true;
        }
        double value = 0;
        std::optional<qint64> whole;
        // A number written with a fraction or an exponent is refused even when its value is whole:
        // 3 is read, 3.0 is left to fromJson.
        if (!number(value, whole) || !whole)
            return false;
        out = int(*whole);
        return true;
    }
    bool texts(QStringList& out)
    {
        // Cleared first, so null gives an empty list. An element that is null or not a string
        // fails the whole product.
        out.clear();
        if (word("null"))
            return true;
        return elements([&] {
            QString element;
            if (!text(element))
                return false;
            out.append(std::move(element));
            return true;
        });
    }
    // Reads the lines in place instead of going through Consumption::listFromJson, so its keys and
    // defaults must be kept equal to that function's.
    bool consumes(QList<Consumption>& out)
    {
        out.clear();
        if (word("null"))
            return true;
        return elements([&] {
            Consumption line;
            std::optional<QString> item;
            std::optional<double> qty;
            std::optional<double> yield;
            int seenHere = 0;
            const bool read = members([&](std::string_view key) {
                // The index doubles as the bit in seenHere: "itemId" is 0, "qty" 1 and "yield" 2.
                // An unknown or repeated key is refused, as in the product itself.
                const int at = key == "itemId" ? 0 : key == "qty" ? 1 : key == "yield" ? 2 : -1;
                if (at < 0 || (seenHere & (1 << at)))
                    return false;
                seenHere |= 1 << at;
                return at == 0 ? optionalText(item) : optionalNumber(at == 1 ? qty : yield);
            });
            // Missing and null are treated alike: {"itemId":"a","qty":2} gives a yield of 100.
            line.stockItemId = item.value_or(QString());
            line.qtyBase = qty.value_or(0);
            line.yieldPct = yield.value_or(100);
            out.append(std::move(line));
            // The line is appended even when it failed, but false then refuses the whole product,
            // so it is never returned.
            return read;
        });
    }

    // A value's text as it stands, nesting followed and strings skipped whole; Qt's parse of it
    // checks it.
    bool valueText(QByteArrayView& out)
    {
        skipBlanks();
        const char* start = m_at;
        // Counts open brackets without telling [ from {, so "[}" ends the span as well, and Qt's
        // parse then refuses it.
        int depth = 0;
        do {
            if (m_at == m_end)
                return false;
            if (*m_at == '"') {
                std::string_view token;
                bool plain = false;
                if (!stringToken(token, plain))
                    return false;
                // Strings are passed over whole, so a bracket inside one isn't counted: in
                // {"a":"]"} the depth goes from 1 to 0 at the last brace. In a do loop, continue
                // goes on to the depth test, so a string outside all brackets ends the span.
                continue;
            }
            if (*m_at == '[' || *m_at == '{')
                ++depth;
            else if (*m_at == ']' || *m_at == '}')
                --depth;
            ++m_at;
        } while (depth > 0);
        out = QByteArrayView(start, m_at - start);
        return depth == 0;
    }
    // A list or map read by `fromJson`'s own reader, after Qt's parse of its text; a failure of
    // either leaves the product to `fromJson`.
    template <typename Value, typename Read>
    bool parsed(Value& out, bool wantArray, Read read)
    {
        // `out` is left as it stands, so the caller must have emptied it; parsedList and sites
        // both do so first.
        if (word("null"))
            return true;
        if (!peek(wantArray ? '[' : '{'))
            return false;
        QByteArrayView span;
        if (!valueText(span))
            return false;
        // Spares the common empty list a parse. The shortcut is for lists alone: an empty map has
        // to be stored as present, because "{}" for sites means a shared product and none a
        // private one.
        if (wantArray && span == "[]")
            return true;  // left empty
        QJsonParseError error;
        // fromRawData makes no copy of the bytes; they belong to the input, which outlives this
        // call.
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromRawData(span.data(), span.size()), &error);
        if (error.error != QJsonParseError::NoError)
            return false;
        // The list readers throw on an element of the wrong kind. The exception ends here and
        // turns into a refusal, so that fromCompactJson answers none and the caller's fromJson can
        // report the cause.
        try {
            out = read(document);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }
    // Item is deduced from both the field and the function, so a list can't be paired with the
    // reader of another type.
    template <typename Item>
    bool parsedList(QList<Item>& out, QList<Item> (*read)(const QJsonArray&))
    {
        out.clear();
        return parsed(out, true, [read](const QJsonDocument& document) { return read(document.array()); });
    }
    bool sites(std::optional<QMap<QString, ProductSiteEntry>>& out)
    {
        // null leaves this none; an object, even an empty one, gives a map.
        out.reset();
        return parsed(out, false, [](const QJsonDocument& document) {
            return std::optional<QMap<QString, ProductSiteEntry>>(sitesFrom(document.object()));
        });
    }

    // Goes to false once and is not set back, so a reader serves for one product.
    bool m_ok = true;
};

}  // namespace

QJsonObject ProductSiteEntry::toJson() const
{
    QJsonObject json{{"price", jsonOrNull(price)},
                     {"categoryId", jsonOrNull(categoryId)},
                     {"visibleToCustomer", visibleToCustomer},
                     {"sortWeb", jsonOrNull(sortWeb)},
                     {"webImgKeys", QJsonArray::fromStringList(webImgKeys)}};
    // The key is left out when there is no recipe of the shop's own, whereas an empty recipe is
    // written as [] and so stays distinct from none.
    if (consumes)
        json.insert("consumes", Consumption::listToJson(*consumes));
    return json;
}

ProductSiteEntry ProductSiteEntry::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    ProductSiteEntry entry;
    entry.price = fields.optional<double>("price");
    entry.categoryId = fields.optional<QString>("categoryId");
    entry.visibleToCustomer = fields.valueOr<bool>("visibleToCustomer", false);
    entry.sortWeb = optionalInt(fields, "sortWeb");
    entry.webImgKeys = fields.texts("webImgKeys");
    // Set only when the array is there, so that an empty recipe comes back present and not as
    // none.
    if (const std::optional<QJsonArray> consumes = fields.optional<QJsonArray>("consumes"))
        entry.consumes = Consumption::listFromJson(*consumes);
    return entry;
}

QString ProductSiteEntry::toString() const
{
    QStringList recipe;
    for (const Consumption& line : consumes.value_or(QList<Consumption>{}))
        recipe.append(line.toString());
    // The values are filled in by one arg call in a single pass, so a "%2" inside a category id or
    // an image key isn't taken for a placeholder.
    return QStringLiteral("ProductSiteEntry(price: %1, categoryId: %2, visibleToCustomer: %3, sortWeb: %4, "
                          "webImgKeys: [%5], consumes: %6)")
        .arg(numberOrNull(price), textOrNull(categoryId),
             visibleToCustomer ? QStringLiteral("true") : QStringLiteral("false"), numberOrNull(sortWeb),
             webImgKeys.join(QStringLiteral(", ")),
             consumes ? QStringLiteral("[%1]").arg(recipe.join(QStringLiteral(", "))) : QStringLiteral("null"));
}

bool Product::hasSizes() const
{
    // A product whose variants are all inactive counts as having no sizes, like one with an empty
    // list.
    return std::any_of(variants.begin(), variants.end(), [](const ProductVariant& v) { return v.active; });
}

QStringList Product::carriedSiteIds() const
{
    // The ids come in the map's sorted order. The result is empty both for a private product and
    // for a shared one that no shop carries, so test `sites` itself to tell these apart.
    return sites ? QStringList(sites->keys()) : QStringList{};
}

// A function left unset keeps the old value, while one that returns none clears it. A field added
// to Product needs a member in Changes and a line here; without the line, a caller's change to it
// is dropped unnoticed.
Product Product::copyWith(const Changes& c) const
{
    Product copy = *this;
    assignGiven(copy.name, c.name);
    assignGiven(copy.description, c.description);
    assignGiven(copy.categoryId, c.categoryId);
    assignGiven(copy.price, c.price);
    assignGiven(copy.costPrice, c.costPrice);
    assignGiven(copy.barcode, c.barcode);
    assignGiven(copy.type, c.type);
    assignGiven(copy.options, c.options);
    assignGiven(copy.imageKeys, c.imageKeys);
    assignGiven(copy.webImgKeys, c.webImgKeys);
    assignGiven(copy.thumbB64, c.thumbB64);
    assignGiven(copy.webName, c.webName);
    assignGiven(copy.webDescription, c.webDescription);
    assignGiven(copy.visibleToCustomer, c.visibleToCustomer);
    assignGiven(copy.sortWeb, c.sortWeb);
    assignGiven(copy.consumes, c.consumes);
    assignGiven(copy.variantDims, c.variantDims);
    assignGiven(copy.variants, c.variants);
    assignGiven(copy.course, c.course);
    return copy;
}

// The keys written here are the ones StoredProductReader knows. A key added here alone makes the
// reader refuse each text that holds it, and the caller has to parse the text in full.
QJsonObject Product::toJson() const
{
    QJsonArray optionArray;
    for (const ProductOption& option : options)
        optionArray.append(option.toJson());
    QJsonObject json{{"id", id},
                     {"name", name},
                     {"description", jsonOrNull(description)},
                     {"categoryId", jsonOrNull(categoryId)},
                     {"price", jsonOrNull(price)},
                     {"costPrice", jsonOrNull(costPrice)},
                     {"barcode", jsonOrNull(barcode)},
                     {"lastEdit", jsonOrNull(lastEdit)},
                     {"type", type ? QJsonValue(dbName(*type)) : QJsonValue()},
                     {"options", optionArray},
                     {"imageKeys", QJsonArray::fromStringList(imageKeys)},
                     {"webImgKeys", QJsonArray::fromStringList(webImgKeys)},
                     {"thumbB64", jsonOrNull(thumbB64)},
                     {"webName", jsonOrNull(webName)},
                     {"webDescription", jsonOrNull(webDescription)},
                     {"visibleToCustomer", visibleToCustomer},
                     {"sortWeb", jsonOrNull(sortWeb)},
                     {"consumes", Consumption::listToJson(consumes)}};
    // Written even when the map is empty, since the presence of the key is what marks the product
    // as shared.
    if (sites) {
        QJsonObject entries;
        for (auto it = sites->cbegin(); it != sites->cend(); ++it)
            entries.insert(it.key(), it.value().toJson());
        json.insert("sites", entries);
    }
    // Empty variantDims and variants are left out, and both readers give an empty list for a
    // missing key, so nothing is lost on the way back.
    if (!variantDims.isEmpty()) {
        QJsonArray dims;
        for (const VariantDim& dim : variantDims)
            dims.append(QJsonObject{{"name", dim.name}, {"values", QJsonArray::fromStringList(dim.values)}});
        json.insert("variantDims", dims);
    }
    if (!variants.isEmpty()) {
        QJsonArray list;
        for (const ProductVariant& variant : variants)
            list.append(variant.toJson());
        json.insert("variants", list);
    }
    // A missing course leaves out its key, while a missing type is written as null; both read back
    // as none.
    if (course)
        json.insert("course", dbName(*course));
    return json;
}

Product Product::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    Product product;
    // Only id and name are required.
    product.id = fields.required<QString>("id");
    product.name = fields.required<QString>("name");
    product.description = fields.optional<QString>("description");
    product.categoryId = fields.optional<QString>("categoryId");
    product.price = fields.optional<double>("price");
    product.costPrice = fields.optional<double>("costPrice");
    product.barcode = fields.optional<QString>("barcode");
    product.lastEdit = fields.optional<QString>("lastEdit");
    product.type = ProductTypes::fromDbName(fields.optional<QString>("type"));
    product.options = optionsFrom(fields.valueOr<QJsonArray>("options", {}));
    product.imageKeys = fields.texts("imageKeys");
    product.webImgKeys = fields.texts("webImgKeys");
    product.thumbB64 = fields.optional<QString>("thumbB64");
    product.webName = fields.optional<QString>("webName");
    product.webDescription = fields.optional<QString>("webDescription");
    product.visibleToCustomer = fields.valueOr<bool>("visibleToCustomer", false);
    product.sortWeb = optionalInt(fields, "sortWeb");
    product.consumes = Consumption::listFromJson(fields.valueOr<QJsonArray>("consumes", {}));
    // The map is set only when the object is there; a default of {} here would turn private
    // products into shared ones.
    if (const std::optional<QJsonObject> entries = fields.optional<QJsonObject>("sites"))
        product.sites = sitesFrom(*entries);
    product.variantDims = variantDimsFrom(fields.valueOr<QJsonArray>("variantDims", {}));
    product.variants = variantsFrom(fields.valueOr<QJsonArray>("variants", {}));
    product.course = Courses::fromDbName(fields.optional<QString>("course"));
    return product;
}

std::optional<Product> Product::fromCompactJson(QByteArrayView text)
{
    // None isn't an error in itself: the caller goes on to parse the text and call fromJson, which
    // reads it or throws. The product owns its strings, so the text may be freed afterwards.
    return StoredProductReader(text).product();
}

// Gives a selection of the fields: sites, variants, recipe, images and web texts are left out, so
// two unequal products can have the same text.
QString Product::toString() const
{
    QStringList optionTexts;
    for (const ProductOption& option : options)
        optionTexts.append(option.toString());
    return QStringLiteral("Product(id: %1, name: %2, description: %3, categoryId: %4, price: %5, barcode: %6, "
                          "costPrice: %7, type: %8, options: [%9])")
        .arg(id, name, textOrNull(description), textOrNull(categoryId), numberOrNull(price), textOrNull(barcode),
             numberOrNull(costPrice),
             type ? dbName(*type) : QStringLiteral("null"), optionTexts.join(QStringLiteral(", ")));
}

}  // namespace brelvo
