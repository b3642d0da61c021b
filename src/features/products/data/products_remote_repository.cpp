/*
 * Translates products to and from DynamoDB's typed attributes and reads, writes and archives their
 * rows. Whether `Product::sites` is set decides the route: without it a product is a row under its
 * shop's partition key, with it a single row under the account's key, where each shop has an entry
 * in the "shops" map. Writes to a shop's own row can be conditioned on the edit stamp the device
 * last read, while shared rows are mostly changed attribute by attribute so that shops do not
 * overwrite each other. Site, account and user come from the context at the time of each call.
 */
#include "features/products/data/products_remote_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_account.h"
#include "core/session/current_session.h"
#include "features/products/data/product_merge.h"
#include "features/products/services/product_media_service.h"
#include "features/settings/data/site_remote_repository.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/json_fields.h"

#include <QJsonArray>

namespace brelvo {

namespace {

const QString kSitePkPrefix = QStringLiteral("SITE#");
const QString kArchivePrefix = QStringLiteral("DEL#");
// A replayed create must not overwrite a shared row, nor a late update recreate a deleted one.
const QString kCreateOnce = QStringLiteral("attribute_not_exists(sk)");
const QString kStillThere = QStringLiteral("attribute_exists(sk)");
// Shop-level values: on a shared row they live in the shops' entries only.
const QStringList kShopLevel{"price", "catId", "vis", "sortWeb", "webImgs"};
// What a shared update sets from the row, or removes when the row lacks it.
const QStringList kSharedAttributes{"name",    "desc",     "cost",    "barcode", "type", "imgs",  "thumb",
                                    "webName", "webDesc", "consumes", "options", "vdims", "vars", "course"};

QJsonValue text(const QString& value) { return QJsonObject{{"S", value}}; }
// DynamoDB carries numbers as text inside "N", so a plain JSON number would be refused.
QJsonValue number(double value) { return QJsonObject{{"N", dynamoNumberText(value)}}; }
QJsonValue boolean(bool value) { return QJsonObject{{"BOOL", value}}; }
QJsonValue list(const QJsonArray& values) { return QJsonObject{{"L", values}}; }
QJsonValue map(const QJsonObject& values) { return QJsonObject{{"M", values}}; }

QJsonValue texts(const QStringList& values)
{
    QJsonArray items;
    for (const QString& value : values)
        items.append(text(value));
    return list(items);
}

// A trimmed text that is there and not blank.
std::optional<QString> filled(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QJsonValue consumptionList(const QList<Consumption>& lines)
{
    QJsonArray items;
    for (const Consumption& line : lines)
        items.append(map({{"itemId", text(line.stockItemId)}, {"qty", number(line.qtyBase)}, {"yield", number(line.yieldPct)}}));
    return list(items);
}

// Options go two levels deep. A child is written with `topLevel` false, so options of its own and
// its `mustChoose` are dropped. "req" is written only beside a non-empty list of children, as
// there is nothing to choose from otherwise.
QJsonObject optionToDdb(const ProductOption& option, bool topLevel)
{
    QJsonObject row{{"id", text(option.id)}, {"name", text(option.name)}, {"sort", number(option.sortOrder)},
                    {"won", boolean(option.showOnline)}};
    if (const auto webName = filled(option.webName))
        row.insert("wname", text(*webName));
    if (option.price)
        row.insert("price", number(*option.price));
    if (!option.consumes.isEmpty())
        row.insert("consumes", consumptionList(option.consumes));
    if (topLevel && !option.options.isEmpty()) {
        QJsonArray children;
        for (const ProductOption& child : option.options)
            children.append(map(optionToDdb(child, false)));
        row.insert("options", list(children));
        if (option.mustChoose)
            row.insert("req", boolean(true));
    }
    return row;
}

// The optional price and cost are tested for presence, not for value: a price of 0 is written,
// while an unset one leaves the attribute out. An empty sku or barcode counts as unset.
QJsonObject variantToDdb(const ProductVariant& variant)
{
    QJsonObject row{{"id", text(variant.id)}, {"vals", texts(variant.values)}, {"on", boolean(variant.active)}};
    if (variant.sku && !variant.sku->isEmpty())
        row.insert("sku", text(*variant.sku));
    if (variant.barcode && !variant.barcode->isEmpty())
        row.insert("barcode", text(*variant.barcode));
    if (variant.price)
        row.insert("price", number(*variant.price));
    if (variant.cost)
        row.insert("cost", number(*variant.cost));
    return row;
}

// A whole number as the rows store it (surrounding blanks allowed); none when absent or of another kind.
std::optional<int> readWhole(const QJsonValue& attribute)
{
    // " 3 " reads as 3, but "2.5" and "2.0" give none, since the text must be a whole number that
    // fits an int.
    const QJsonValue value = attribute.toObject().value("N");
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const int parsed = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(parsed) : std::nullopt;
}

// A map element of a list; none for another kind.
std::optional<QJsonObject> readMap(const QJsonValue& attribute)
{
    const QJsonValue value = attribute.toObject().value("M");
    return value.isObject() ? std::optional<QJsonObject>(value.toObject()) : std::nullopt;
}

// An element that is not a map still yields a line, with an empty item id, quantity 0 and yield
// 100, so the list keeps its length.
QList<Consumption> readConsumption(const QJsonArray& items)
{
    QList<Consumption> lines;
    for (const QJsonValue& item : items) {
        const JsonFields line(readMap(item).value_or(QJsonObject()), kTolerantAttributes);
        lines.append(Consumption{line.valueOr<QString>("itemId", {}), line.valueOr<double>("qty", 0),
                                 line.valueOr<double>("yield", 100)});
    }
    return lines;
}

// Reads what `optionToDdb` writes, with the same two-level limit. A missing "won" means shown
// online, so rows without that attribute stay visible, and a missing or unreadable "sort" becomes
// 0.
ProductOption optionFromDdb(const QJsonObject& row, bool topLevel)
{
    const JsonFields fields(row, kTolerantAttributes);
    ProductOption option;
    option.id = fields.valueOr<QString>("id", {});
    option.name = fields.valueOr<QString>("name", {});
    option.webName = fields.optional<QString>("wname");
    option.price = fields.optional<double>("price");
    option.sortOrder = readWhole(row.value("sort")).value_or(0);
    option.showOnline = fields.valueOr<bool>("won", true);
    option.consumes = readConsumption(fields.valueOr<QJsonArray>("consumes", {}));
    if (topLevel) {
        option.mustChoose = fields.valueOr<bool>("req", false);
        for (const QJsonValue& child : fields.valueOr<QJsonArray>("options", {}))
            option.options.append(optionFromDdb(readMap(child).value_or(QJsonObject()), false));
    }
    return option;
}

ProductSiteEntry entryFromDdb(const QJsonObject& row)
{
    const JsonFields fields(row, kTolerantAttributes);
    ProductSiteEntry entry;
    entry.price = fields.optional<double>("price");
    entry.categoryId = fields.valueOr<QString>("catId", {});
    entry.visibleToCustomer = fields.valueOr<bool>("vis", false);
    entry.sortWeb = readWhole(row.value("sortWeb"));
    entry.webImgKeys = fields.texts("webImgs");
    // Absent and empty differ here. Without "consumes" the shop follows the shared recipe; with an
    // empty list it has a recipe of its own that uses nothing. Reading it with a plain default
    // would merge the two cases.
    if (row.contains("consumes"))
        entry.consumes = readConsumption(fields.valueOr<QJsonArray>("consumes", {}));
    return entry;
}

}  // namespace

// The base is built before the member, so the message takes its copy of the id before the id is
// moved away. The same order holds in the next constructor.
ProductCarriedNowhereException::ProductCarriedNowhereException(QString productId)
    : AppException(QStringLiteral("A shared product must be carried somewhere: ") + productId),
      m_productId(std::move(productId))
{
}

PrivateProductRefusedException::PrivateProductRefusedException(QString productId)
    : AppException(QStringLiteral("This business shares every product, so a product cannot belong to one shop only: ") +
                   productId),
      m_productId(std::move(productId))
{
}

// Two sets and one removal give "SET #name = :name, #edit = :edit REMOVE #desc". There must be at
// least one set, as "SET" is written regardless; `sharedUpdate` meets this by adding the shop's
// entry and the edit stamp each time.
QString SharedUpdateParts::expression() const
{
    QStringList assignments;
    for (const auto& [path, value] : sets)
        assignments.append(path + QStringLiteral(" = ") + value);
    QString expression = QStringLiteral("SET ") + assignments.join(QStringLiteral(", "));
    if (!remove.isEmpty())
        expression += QStringLiteral(" REMOVE ") + remove.join(QStringLiteral(", "));
    return expression;
}

// Builds the whole row of a shop's own product. Attributes for unset values are left out, so a
// full put with this row also clears what the stored row had there. Names and texts are trimmed,
// and a blank description or web name counts as unset. "edit" is the product's own stamp if it has
// one; callers that need a fresh stamp insert it over this one.
QJsonObject ProductsRemoteRepository::toDdb(const Product& product, const QString& siteId)
{
    QJsonObject row{{"pk", text(kSitePkPrefix + siteId)},
                    {"sk", text(skPrefix + product.id)},
                    {"name", text(product.name.trimmed())},
                    {"vis", boolean(product.visibleToCustomer)}};
    if (const auto description = filled(product.description))
        row.insert("desc", text(*description));
    if (product.price)
        row.insert("price", number(*product.price));
    if (product.costPrice)
        row.insert("cost", number(*product.costPrice));
    if (product.barcode)
        row.insert("barcode", text(*product.barcode));
    if (product.categoryId)
        row.insert("catId", text(*product.categoryId));
    if (product.lastEdit)
        row.insert("edit", text(*product.lastEdit));
    if (product.type)
        row.insert("type", text(dbName(*product.type)));
    if (!product.imageKeys.isEmpty())
        row.insert("imgs", texts(product.imageKeys));
    if (!product.webImgKeys.isEmpty())
        row.insert("webImgs", texts(product.webImgKeys));
    if (product.thumbB64 && !product.thumbB64->isEmpty())
        row.insert("thumb", text(*product.thumbB64));
    if (const auto webName = filled(product.webName))
        row.insert("webName", text(*webName));
    if (const auto webDescription = filled(product.webDescription))
        row.insert("webDesc", text(*webDescription));
    if (product.sortWeb)
        row.insert("sortWeb", number(*product.sortWeb));
    if (!product.consumes.isEmpty())
        row.insert("consumes", consumptionList(product.consumes));
    if (!product.variantDims.isEmpty()) {
        QJsonArray dims;
        for (const VariantDim& dim : product.variantDims)
            dims.append(map({{"name", text(dim.name)}, {"vals", texts(dim.values)}}));
        row.insert("vdims", list(dims));
    }
    if (!product.variants.isEmpty()) {
        QJsonArray variants;
        for (const ProductVariant& variant : product.variants)
            variants.append(map(variantToDdb(variant)));
        row.insert("vars", list(variants));
    }
    if (product.course)
        row.insert("course", text(dbName(*product.course)));
    if (!product.options.isEmpty()) {
        QJsonArray options;
        for (const ProductOption& option : product.options)
            options.append(map(optionToDdb(option, true)));
        row.insert("options", list(options));
    }
    return row;
}

// The recipe is tested for presence only, so an empty one is written as an empty list and
// `entryFromDdb` reads it back as the shop's own. An empty category id is dropped, and reads back
// as empty.
QJsonObject ProductsRemoteRepository::entryToDdb(const ProductSiteEntry& entry)
{
    QJsonObject row{{"vis", boolean(entry.visibleToCustomer)}};
    if (entry.price)
        row.insert("price", number(*entry.price));
    if (entry.categoryId && !entry.categoryId->isEmpty())
        row.insert("catId", text(*entry.categoryId));
    if (entry.sortWeb)
        row.insert("sortWeb", number(*entry.sortWeb));
    if (!entry.webImgKeys.isEmpty())
        row.insert("webImgs", texts(entry.webImgKeys));
    if (entry.consumes)
        row.insert("consumes", consumptionList(*entry.consumes));
    return row;
}

// Starts from the shop form with an empty site id, whose key is replaced at once, then strips the
// values that differ per shop. Left at the top level, they would look like values common to all
// shops.
QJsonObject ProductsRemoteRepository::toSharedDdb(const Product& product, const QString& accountId)
{
    QJsonObject row = toDdb(product, QString());
    row.insert("pk", text(accountPk(accountId)));
    for (const QString& name : kShopLevel)
        row.remove(name);
    QJsonObject shops;
    if (product.sites)
        for (auto entry = product.sites->cbegin(); entry != product.sites->cend(); ++entry)
            shops.insert(entry.key(), map(entryToDdb(entry.value())));
    // Written even when no shop is listed, because the presence of "shops" is what makes `fromDdb`
    // read the product as shared.
    row.insert("shops", map(shops));
    return row;
}

// Reads both kinds of row and throws nothing of its own for missing parts: each gets a default.
// Description, barcode and category come back as an empty text when absent, while price, cost and
// web sort order stay unset. For a shared row written by `toSharedDdb`, the shop-level fields hold
// these defaults and the real values are in `sites`.
Product ProductsRemoteRepository::fromDdb(const QJsonObject& row)
{
    const JsonFields fields(row, kTolerantAttributes);
    Product product;
    QString sk = fields.valueOr<QString>("sk", {});
    // Only the first occurrence of the prefix is cut, so an id that contains the same text again
    // keeps it.
    if (const qsizetype at = sk.indexOf(skPrefix); at >= 0)
        sk.remove(at, skPrefix.size());
    product.id = sk;
    product.name = fields.valueOr<QString>("name", {});
    product.description = fields.valueOr<QString>("desc", {});
    product.price = fields.optional<double>("price");
    product.costPrice = fields.optional<double>("cost");
    product.barcode = fields.valueOr<QString>("barcode", {});
    product.categoryId = fields.valueOr<QString>("catId", {});
    product.lastEdit = fields.optional<QString>("edit");
    product.type = ProductTypes::fromDbName(fields.optional<QString>("type"));
    product.imageKeys = fields.texts("imgs");
    product.webImgKeys = fields.texts("webImgs");
    product.thumbB64 = fields.optional<QString>("thumb");
    product.webName = fields.optional<QString>("webName");
    product.webDescription = fields.optional<QString>("webDesc");
    product.visibleToCustomer = fields.valueOr<bool>("vis", false);
    product.sortWeb = readWhole(row.value("sortWeb"));
    product.consumes = readConsumption(fields.valueOr<QJsonArray>("consumes", {}));
    for (const QJsonValue& item : fields.valueOr<QJsonArray>("vdims", {})) {
        const JsonFields dim(readMap(item).value_or(QJsonObject()), kTolerantAttributes);
        product.variantDims.append(VariantDim{dim.valueOr<QString>("name", {}), dim.texts("vals")});
    }
    for (const QJsonValue& item : fields.valueOr<QJsonArray>("vars", {})) {
        const std::optional<QJsonObject> stored = readMap(item);
        const JsonFields variant(stored.value_or(QJsonObject()), kTolerantAttributes);
        // A variant needs its id, because prices are changed by id; one without it is skipped.
        // "on" defaults to true, so a variant without the flag is active.
        const std::optional<QString> id = variant.optional<QString>("id");
        if (!id)
            continue;
        product.variants.append(ProductVariant{*id, variant.texts("vals"), variant.optional<QString>("sku"),
                                               variant.optional<QString>("barcode"), variant.optional<double>("price"),
                                               variant.optional<double>("cost"), variant.valueOr<bool>("on", true)});
    }
    product.course = Courses::fromDbName(fields.optional<QString>("course"));
    for (const QJsonValue& item : fields.valueOr<QJsonArray>("options", {}))
        product.options.append(optionFromDdb(readMap(item).value_or(QJsonObject()), true));
    if (const std::optional<QJsonObject> shops = fields.optional<QJsonObject>("shops")) {
        QMap<QString, ProductSiteEntry> sites;
        // An entry that is not a map is passed over, so that shop counts as not carrying the
        // product. `sites` is still set afterwards, even when no entry could be read.
        for (auto entry = shops->constBegin(); entry != shops->constEnd(); ++entry)
            if (const std::optional<QJsonObject> value = readMap(entry.value()))
                sites.insert(entry.key(), entryFromDdb(*value));
        product.sites = sites;
    }
    return product;
}

// Takes the shop's values from the product's top-level fields, not from its entry in `sites`, so
// edits made to the product as this shop sees it reach the entry.
ProductSiteEntry ProductsRemoteRepository::entryFromProduct(const Product& product, const QString& siteId)
{
    ProductSiteEntry entry;
    entry.price = product.price;
    entry.categoryId = product.categoryId;
    entry.visibleToCustomer = product.visibleToCustomer;
    entry.sortWeb = product.sortWeb;
    entry.webImgKeys = product.webImgKeys;
    if (product.sites) {
        const auto existing = product.sites->constFind(siteId);
        // The product's recipe goes into the entry only if the shop already had its own there.
        // Otherwise a shared recipe would be copied into the entry and later changes to it would
        // no longer reach this shop.
        if (existing != product.sites->constEnd() && existing->consumes)
            entry.consumes = product.consumes;
    }
    return entry;
}

// Sets or removes each shared attribute and replaces this shop's entry as a whole; entries of
// other shops are not named, so they keep what is stored. From `sharedRow` only the shared
// attributes are read, never its "shops" map, which may be older than the stored one.
SharedUpdateParts ProductsRemoteRepository::sharedUpdate(const Product& product, const QString& siteId,
                                                         const QJsonObject& sharedRow, const QJsonValue& editStamp)
{
    const ProductSiteEntry entry = entryFromProduct(product, siteId);
    SharedUpdateParts parts;
    for (const QString& attribute : kSharedAttributes) {
        // Skipped before the name is registered, as DynamoDB refuses an expression that declares
        // names it does not use. The shared recipe in the row stays as it is.
        if (attribute == QLatin1String("consumes") && entry.consumes)
            continue;   // the recipe is this shop's own and travels in its entry
        // Placeholders are needed because some attribute names, such as "name" and "type", are
        // reserved words in DynamoDB expressions. A present "name" gives "#name = :name"; an
        // absent "desc" puts "#desc" among the removals.
        const QString name = QStringLiteral("#") + attribute;
        parts.names.insert(name, attribute);
        if (sharedRow.contains(attribute)) {
            const QString value = QStringLiteral(":") + attribute;
            parts.sets.append({name, value});
            parts.values.insert(value, sharedRow.value(attribute));
        } else {
            parts.remove.append(name);
        }
    }
    parts.names.insert("#shops", "shops");
    parts.names.insert("#me", siteId);
    parts.names.insert("#edit", "edit");
    // The path goes through "shops", so the stored row must already hold that map; `toSharedDdb`
    // puts it there on creation. The shop's entry itself may be new.
    parts.sets.append({QStringLiteral("#shops.#me"), QStringLiteral(":entry")});
    parts.sets.append({QStringLiteral("#edit"), QStringLiteral(":edit")});
    parts.values.insert(":entry", map(entryToDdb(entry)));
    parts.values.insert(":edit", editStamp);
    return parts;
}

QString ProductsRemoteRepository::stamp() const
{
    return editStamp(m_clock, m_context.userId());
}

// An account id passed by the caller wins over the current one, so a write can stay with the
// account it was made for. An empty id counts as none in both places, otherwise rows would end up
// under a key without an account.
std::optional<QString> ProductsRemoteRepository::accountFor(const std::optional<QString>& given) const
{
    if (given && !given->isEmpty())
        return given;
    std::optional<QString> current = m_context.accountId();
    return current && !current->isEmpty() ? current : std::nullopt;
}

// Without a current shop the result is an empty list, not an error, whereas `fetchProduct` throws
// in that case.
QCoro::Task<QList<Product>> ProductsRemoteRepository::fetchProducts()
{
    const std::optional<QString> siteId = m_context.siteId();
    if (!siteId)
        co_return QList<Product>{};
    const QList<QJsonObject> rows = co_await m_table.fetchList(kSitePkPrefix + *siteId, skPrefix);
    QList<Product> products;
    products.reserve(rows.size());
    for (const QJsonObject& row : rows)
        products.append(fromDdb(row));
    sortByCategory(products);
    co_return products;
}

// Products come back in the table's order and with their per-shop entries unapplied; unlike
// `fetchProducts`, nothing is sorted, since the category is a shop-level value missing from the
// top level.
QCoro::Task<QList<Product>> ProductsRemoteRepository::fetchSharedProducts()
{
    const std::optional<QString> accountId = accountFor(std::nullopt);
    if (!accountId)
        co_return QList<Product>{};
    const QList<QJsonObject> rows = co_await m_table.fetchList(accountPk(*accountId), skPrefix);
    QList<Product> products;
    products.reserve(rows.size());
    for (const QJsonObject& row : rows)
        products.append(fromDdb(row));
    co_return products;
}

QCoro::Task<std::optional<Product>> ProductsRemoteRepository::fetchProduct(QString id)
{
    const std::optional<QString> siteId = m_context.siteId();
    if (!siteId)
        throw NoActiveSiteException(QStringLiteral("No active site"));
    const std::optional<QJsonObject> row = co_await m_table.fetchItem(kSitePkPrefix + *siteId, skPrefix + id);
    co_return row ? std::optional<Product>(fromDdb(*row)) : std::nullopt;
}

QCoro::Task<std::optional<Product>> ProductsRemoteRepository::fetchSharedProduct(QString id)
{
    const std::optional<QString> accountId = accountFor(std::nullopt);
    if (!accountId)
        co_return std::nullopt;
    const std::optional<QJsonObject> row = co_await m_table.fetchItem(accountPk(*accountId), skPrefix + id);
    co_return row ? std::optional<Product>(fromDdb(*row)) : std::nullopt;
}

// Chooses among four writes: for a shop's own product a stamped put or a plain overwrite, for a
// shared one a create or an update. `creating` matters only for shared products, `base` only for a
// shop's own.
QCoro::Task<void> ProductsRemoteRepository::putProduct(Product product, QString siteId,
                                                       std::optional<QString> accountId, bool creating,
                                                       std::optional<StampedBase> base)
{
    const QJsonValue edit = text(stamp());
    if (!product.sites) {
        // The rule may be unknown, in which case it compares unequal and the private product is
        // let through.
        if (m_context.rule() == CatalogueMode::sharedOnly)
            throw PrivateProductRefusedException(product.id);
        QJsonObject row = toDdb(product, siteId);
        // Here `toDdb` has already put the product's own stamp in "edit", so no new one is made:
        // the stamp in the row has to be the one the condition was built with. With either part
        // missing, the put below takes a fresh stamp and has no condition.
        if (base && product.lastEdit) {
            co_await m_table.putItemIf(std::move(row), stampedPutCondition(QStringLiteral("edit"), *base, *product.lastEdit));
            co_return;
        }
        row.insert("edit", edit);
        co_await m_table.upsertItem(row);
        co_return;
    }
    const std::optional<QString> account = accountFor(accountId);
    if (!account)
        throw AppException(QStringLiteral("No accountId available for a shared product write"));
    QJsonObject row = toSharedDdb(product, *account);
    // A create writes the whole row, with all the shops' entries. It must not be used for an
    // existing product, where its condition fails and the error reaches the caller.
    if (creating) {
        row.insert("edit", edit);
        TransactPut put;
        put.item = row;
        put.conditionExpression = kCreateOnce;
        TransactItems items;
        items.puts.append(put);
        co_await m_table.transactItems(std::move(items));
        co_return;
    }
    const SharedUpdateParts parts = sharedUpdate(product, siteId, row, edit);
    UpdateItemOptions update;
    update.setExpressions = parts.sets;
    update.removeAttributes = parts.remove;
    update.values = parts.values;
    update.condition = kStillThere;
    co_await m_table.updateItem(accountPk(*account), skPrefix + product.id, parts.names, std::move(update));
}

// Writes only the fields named in `changes`, plus the stamp. `product` supplies the id, the stamp,
// the sizes' positions and, through `sites`, the kind of row. Name, description, cost, barcode and
// size prices sit at the top level even on a shared row, so changing them there affects every
// shop.
QCoro::Task<void> ProductsRemoteRepository::updateProductFields(Product product, ProductFieldChanges changes,
                                                                QString siteId, std::optional<QString> accountId,
                                                                StampedBase base)
{
    if (!product.lastEdit)
        throw std::logic_error("a product's field update carries its own stamp");
    const bool shared = product.sites.has_value();
    std::optional<QString> account;
    if (shared) {
        account = accountFor(accountId);
        if (!account)
            throw AppException(QStringLiteral("No accountId available for a shared product write"));
    }
    // A shop's own row carries the stamp the device read, so the update lands only on that copy.
    // A shared row's stamp moves with every shop's write and the device learns it only at a
    // refresh: there only the fields named are set, in a row and entry that are still there.
    QJsonObject names;
    UpdateItemOptions update;
    QString condition;
    if (!shared) {
        const ItemCondition stamped = stampedPutCondition(QStringLiteral("edit"), base, *product.lastEdit);
        names = stamped.names;
        update.values = stamped.values;
        condition = stamped.expression;
    }
    // On a shared row the shop's own values live in its entry, which must still be there.
    const auto shopLevel = [&](const QString& attribute) {
        if (!shared)
            return QStringLiteral("#") + attribute;
        names.insert("#shops", "shops");
        names.insert("#me", siteId);
        return QStringLiteral("#shops.#me.#") + attribute;
    };
    // `path` says where to write, `attribute` names the placeholders. A new price of 4.5 adds the
    // name "#price", the assignment to ":price" and the value 4.5 for it.
    const auto set = [&](const QString& path, const QString& attribute, const QJsonValue& value) {
        names.insert(QStringLiteral("#") + attribute, attribute);
        update.setExpressions.append({path, QStringLiteral(":") + attribute});
        update.values.insert(QStringLiteral(":") + attribute, value);
    };
    if (changes.name)
        set(QStringLiteral("#name"), QStringLiteral("name"), text(changes.name->trimmed()));
    // A description changed to blank removes the attribute, matching `toDdb`, which never writes a
    // blank one. "#desc" is registered first because both branches use it.
    if (changes.description) {
        names.insert("#desc", "desc");
        if (const auto description = filled(changes.description))
            set(QStringLiteral("#desc"), QStringLiteral("desc"), text(*description));
        else
            update.removeAttributes.append(QStringLiteral("#desc"));
    }
    if (changes.costPrice)
        set(QStringLiteral("#cost"), QStringLiteral("cost"), number(*changes.costPrice));
    if (changes.barcode)
        set(QStringLiteral("#barcode"), QStringLiteral("barcode"), text(*changes.barcode));
    if (changes.price)
        set(shopLevel(QStringLiteral("price")), QStringLiteral("price"), number(*changes.price));
    if (changes.categoryId)
        set(shopLevel(QStringLiteral("catId")), QStringLiteral("catId"), text(*changes.categoryId));
    // A size is set where the device's copy has it, and only while the row's size there is it.
    QStringList sizesInPlace;
    for (qsizetype at = 0; at < product.variants.size(); ++at) {
        const ProductVariant& variant = product.variants.at(at);
        // A size named in the changes but without a price in the product is left alone; its stored
        // price is not removed.
        if (!changes.variantPrices.contains(variant.id) || !variant.price)
            continue;
        names.insert("#vars", "vars");
        names.insert("#price", "price");
        names.insert("#id", "id");
        // The position makes the placeholders unique. The size at position 2 gives
        // "#vars[2].#price = :v2", guarded by "#vars[2].#id = :vid2". List elements can only be
        // addressed by position, so if the sizes were reordered elsewhere the id no longer matches
        // and the whole update fails instead of pricing the wrong size.
        const QString value = QStringLiteral(":v%1").arg(at);
        update.setExpressions.append({QStringLiteral("#vars[%1].#price").arg(at), value});
        update.values.insert(value, number(*variant.price));
        sizesInPlace.append(QStringLiteral("#vars[%1].#id = :vid%1").arg(at));
        update.values.insert(QStringLiteral(":vid%1").arg(at), text(variant.id));
    }
    // The stamp is set whatever else changed, so the update has at least one assignment even with
    // empty `changes`.
    names.insert("#edit", "edit");
    update.setExpressions.append({QStringLiteral("#edit"), QStringLiteral(":edit")});
    update.values.insert(":edit", text(*product.lastEdit));
    if (shared) {
        names.insert("#shops", "shops");
        names.insert("#me", siteId);
        // This also fails when the whole row is gone, so the update cannot create a bare row out
        // of a few fields.
        condition = QStringLiteral("attribute_exists(#shops.#me)");
    }
    // The brackets keep the first condition in one piece: in DynamoDB AND binds tighter than OR,
    // so an OR inside it would otherwise let the size checks be bypassed.
    if (!sizesInPlace.isEmpty())
        condition =
            QStringLiteral("(") + condition + QStringLiteral(") AND ") + sizesInPlace.join(QStringLiteral(" AND "));
    update.condition = condition;
    co_await m_table.updateItem(shared ? accountPk(*account) : kSitePkPrefix + siteId, skPrefix + product.id, names,
                                std::move(update));
}

// Each shop gets an update of its own, with no transaction around them: if one throws, the prices
// set before it stay and the shops after it are not reached. Only the price inside each entry is
// touched.
QCoro::Task<void> ProductsRemoteRepository::setShopPrices(Product product, std::optional<QString> accountId,
                                                          ShopPrices prices)
{
    const std::optional<QString> account = accountFor(accountId);
    if (!account)
        throw AppException(QStringLiteral("No accountId available for a shared product write"));
    for (auto price = prices.cbegin(); price != prices.cend(); ++price) {
        UpdateItemOptions update;
        // An empty value means the shop should have no price, so the attribute is removed; a price
        // of 0 is a value and is set.
        if (price.value()) {
            update.setExpressions.append({QStringLiteral("#shops.#shop.#price"), QStringLiteral(":price")});
            update.values.insert(":price", number(*price.value()));
        } else {
            update.removeAttributes.append(QStringLiteral("#shops.#shop.#price"));
        }
        update.condition = QStringLiteral("attribute_exists(#shops.#shop)");
        try {
            co_await m_table.updateItem(accountPk(*account), skPrefix + product.id,
                                        QJsonObject{{"#shops", "shops"}, {"#shop", price.key()}, {"#price", "price"}},
                                        std::move(update));
        } catch (const DynamoException& failure) {
            // A failed condition means the shop has no entry for the product any more, so it is
            // skipped and the rest go on. Other failures are passed up.
            if (!failure.isConditionalCheckFailed())
                throw;
        }
    }
}

// Builds an archive row from the product as the caller holds it, not from the stored row. It keeps
// the partition key, but its sort key begins with "DEL#" before the usual prefix, and it gets a
// fresh stamp naming the user who deleted it. Both keys are handed over so that the live row can
// be found.
QCoro::Task<void> ProductsRemoteRepository::deleteProduct(Product product, std::optional<QString> accountId, QString siteId)
{
    QJsonObject row;
    QString pk;
    if (!product.sites) {
        row = toDdb(product, siteId);
        pk = kSitePkPrefix + siteId;
    } else {
        const std::optional<QString> account = accountFor(accountId);
        if (!account)
            throw AppException(QStringLiteral("No accountId available for a shared product delete"));
        // `toSharedDdb` keeps all the shops' entries, so the archive still shows who carried the
        // product and at what price. Deleting a shared product removes it for every shop, not just
        // for `siteId`.
        row = toSharedDdb(product, *account);
        pk = accountPk(*account);
    }
    row.insert("edit", text(stamp()));
    row.insert("sk", text(kArchivePrefix + skPrefix + product.id));
    co_await m_table.softDeleteItem(pk, skPrefix + product.id, row);
}

std::shared_ptr<ProductsRemoteRepository> makeProductsRemoteRepository(Ref& ref)
{
    ref.watch(currentSiteIdProvider);
    // The context's functions hold the container by reference and ask it at each call, so an
    // account or user that changes later is picked up. The container must outlive the repository.
    ProviderContainer& container = ref.container();
    ProductsRemoteRepository::Context context{
        .siteId = [&container] { return container.read(currentSiteIdProvider); },
        .accountId = [&container] { return readCurrentAccountId(container); },
        .userId = [&container] { return container.read(currentUserIdProvider); },
        .rule = [&container]() -> std::optional<CatalogueMode> {
            // Only as last read: a write never waits for the rule, nor starts reading it.
            if (!container.exists(catalogueRuleProvider))
                return std::nullopt;
            // A rule that exists but has no value yet counts as unknown, the same as one never
            // asked for, and `putProduct` then does not refuse private products.
            const CatalogueMode* rule = container.read(catalogueRuleProvider).latestValue();
            return rule ? std::optional<CatalogueMode>(*rule) : std::nullopt;
        }};
    context.sitesForAccount = [&container](QString accountId) {
        return container.read(siteRemoteRepositoryProvider).fetchSitesForAccount(std::move(accountId));
    };
    context.media = [&container]() -> ProductMediaService& { return container.read(productMediaServiceProvider); };
    return std::make_shared<ProductsRemoteRepository>(ref.read(dynamoServiceProvider), ref.read(clockProvider),
                                                      std::move(context));
}

}  // namespace brelvo
