// Moving products between a shop's rows and the account's shared rows, and a new shop's first
// catalogue.

#include "features/products/data/products_remote_repository.h"

#include "features/products/services/product_media_service.h"
#include "utils/log_categories.h"

namespace brelvo {

namespace {

// Put before the ordinary sort key, so product "p1" is archived under "DEL#PRODUCT#p1" and drops
// out of listings that ask for keys beginning with "PRODUCT#".
const QString kShareArchivePrefix = QStringLiteral("DEL#");

// Wraps a string in the table's typed form, "x" becoming {"S": "x"}; whatever is inserted straight
// into a row here needs that shape.
QJsonValue sharingText(const QString& value)
{
    return QJsonObject{{"S", value}};
}

QJsonObject productRowKey(const QString& pk, const QString& sk)
{
    return {{"pk", sharingText(pk)}, {"sk", sharingText(sk)}};
}

// The pointer leads into `sites`, so a caller must keep that list alive and unchanged while using
// it. An unknown id gives null, which matchCategoryByName accepts.
const Site* siteWithId(const QList<Site>& sites, const QString& id)
{
    for (const Site& site : sites)
        if (site.id == id)
            return &site;
    return nullptr;
}

struct ShareScope {
    QString accountId;
    QString siteId;
};

// Reads both ids once and returns copies, so a change of the current shop while the caller is
// suspended cannot split one operation between two shops. A missing or empty id throws before
// anything is written.
ShareScope requireShareScope(const ProductsRemoteRepository::Context& context)
{
    const std::optional<QString> site = context.siteId();
    const std::optional<QString> account = context.accountId();
    if (!site || site->isEmpty() || !account || account->isEmpty())
        throw AppException(QStringLiteral("No active site or account"));
    return {*account, *site};
}

// An entry for a shop that starts carrying a product: the price given, the category of the same
// name there, hidden from customers, no web photos, no own recipe.
ProductSiteEntry newShopEntry(std::optional<double> price, const std::optional<QString>& categoryId, const Site* from,
                              const Site* to)
{
    return ProductSiteEntry{.price = price,
                            .categoryId = ProductsRemoteRepository::matchCategoryByName(categoryId, from, to),
                            .visibleToCustomer = false};
}

// A source photo may only come from this account's prefix or one of its shops': a key under
// another account's prefix would copy that account's photo into this one. Segments a storage
// layer could resolve are refused too.
bool isPhotoOfAccount(const QString& key, const QString& accountId, const QList<Site>& sites, const QString& siteId)
{
    // An empty key, or a leading, trailing or doubled slash, yields an empty segment, so "a//b"
    // and "a/" are refused as well.
    for (const QString& segment : key.split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    if (key.startsWith(ProductMediaService::privatePrefix(accountId, siteId)))
        return true;
    // The current shop is tested apart from the loop below, so its photos pass even when `sites`
    // does not list it.
    if (key.startsWith(ProductMediaService::privatePrefix(QString(), siteId)))
        return true;
    for (const Site& site : sites)
        if (key.startsWith(ProductMediaService::privatePrefix(QString(), site.id)))
            return true;
    return false;
}

}  // namespace

// Goes from id to name to id: if "c1" is " Drinks " at the source and the target has "drinks" as
// "c9", the result is "c9". When several target categories share the name, the first in list order
// wins.
QString ProductsRemoteRepository::matchCategoryByName(const std::optional<QString>& categoryId, const Site* source,
                                                      const Site* target)
{
    if (!categoryId || categoryId->isEmpty() || !source || !target)
        return QString();
    QString name;
    for (const Category& category : source->categories)
        if (category.id == *categoryId) {
            name = category.name.trimmed().toLower();
            break;
        }
    // Catches both an id the source does not have and a blank name; otherwise a blank-named target
    // category would count as a match.
    if (name.isEmpty())
        return QString();
    for (const Category& category : target->categories)
        if (category.name.trimmed().toLower() == name)
            return category.id;
    return QString();
}

QCoro::Task<QList<Product>> ProductsRemoteRepository::fetchProductsForSite(QString siteId)
{
    const QList<QJsonObject> rows = co_await m_table.fetchList(QStringLiteral("SITE#") + siteId, skPrefix);
    QList<Product> products;
    products.reserve(rows.size());
    for (const QJsonObject& row : rows)
        products.append(fromDdb(row));
    co_return products;
}

// The parameters are references, which a coroutine does not copy into its frame, so the caller has
// to hold the arguments until the task is done, as shareProduct does by awaiting it at once.
QCoro::Task<QStringList> ProductsRemoteRepository::copyPhotosToAccount(const Product& product, const QString& accountId,
                                                                       const QString& siteId, const QList<Site>& sites)
{
    // Checks every key in a pass of its own, so one foreign photo stops the share before the first
    // copy is made.
    for (const QString& key : product.imageKeys)
        if (!isPhotoOfAccount(key, accountId, sites, siteId))
            throw AppException(QStringLiteral("Photo ") + key + QStringLiteral(" does not belong to this account"));
    ProductMediaService& media = m_context.media();
    const QString prefix = ProductMediaService::privatePrefix(accountId, siteId);
    QStringList copied;
    // Copies one after another, which keeps the new keys in the order of the product's photos. An
    // exception here ends the share while its rows are still untouched.
    for (const QString& key : product.imageKeys)
        copied.append(co_await media.copyPrivateOriginal(key, prefix));
    co_return copied;
}

// Checks first, then copies the photos, and only then swaps the private row for a shared one in a
// single transaction, so the product is not seen in both forms or in neither.
QCoro::Task<void> ProductsRemoteRepository::shareProduct(Product product, QStringList siteIds)
{
    if (product.sites)
        throw AppException(QStringLiteral("Product ") + product.id + QStringLiteral(" is already shared"));
    const ShareScope scope = requireShareScope(m_context);
    if (!siteIds.contains(scope.siteId))
        throw AppException(QStringLiteral("A share must include the shop doing the sharing"));
    const QList<Site> sites = co_await m_context.sitesForAccount(scope.accountId);
    const Site* current = siteWithId(sites, scope.siteId);
    const QStringList keys = co_await copyPhotosToAccount(product, scope.accountId, scope.siteId, sites);

    // The sharing shop keeps its own values, while the others start from its price and a category
    // matched by name. Sharing a 4.50 product from A with A and B gives B 4.50 too, but hidden. A
    // repeated id just overwrites its entry in the map.
    QMap<QString, ProductSiteEntry> entries;
    for (const QString& id : siteIds)
        entries.insert(id, id == scope.siteId
                               ? entryFromProduct(product, scope.siteId)
                               : newShopEntry(product.price, product.categoryId, current, siteWithId(sites, id)));
    Product shared = product;
    shared.imageKeys = keys;
    shared.sites = entries;
    // One stamp is taken for both rows, so the archive copy and the shared row show the same edit.
    const QJsonValue edit = sharingText(stamp());
    QJsonObject sharedRow = toSharedDdb(shared, scope.accountId);
    sharedRow.insert("edit", edit);
    QJsonObject archived = toDdb(product, scope.siteId);
    archived.insert("edit", edit);
    // Inserting over an existing key replaces it, which turns the private row's sort key into the
    // archive one while its partition stays the shop's.
    archived.insert("sk", sharingText(kShareArchivePrefix + skPrefix + product.id));

    TransactItems items;
    // If the account already has a row with this id, the condition cancels the whole transaction,
    // and the private row is neither archived nor deleted.
    items.puts.append(
        TransactPut{.item = sharedRow, .conditionExpression = QStringLiteral("attribute_not_exists(sk)")});
    items.putItems.append(archived);
    items.deleteItems.append(productRowKey(QStringLiteral("SITE#") + scope.siteId, skPrefix + product.id));
    co_await m_table.transactItems(std::move(items));
}

// Writes only the difference between the entries in `product` and `siteIds`. Shops on both sides
// are left out of the update, so a price changed there meanwhile is not overwritten.
QCoro::Task<void> ProductsRemoteRepository::setCarriedSites(Product product, QStringList siteIds)
{
    if (!product.sites)
        throw AppException(QStringLiteral("Product ") + product.id + QStringLiteral(" is not shared"));
    if (siteIds.isEmpty())
        throw ProductCarriedNowhereException(product.id);
    const ShareScope scope = requireShareScope(m_context);
    // With entries for A and B and `siteIds` of B, C, C, `added` becomes C and `dropped` becomes
    // A. Duplicates are filtered because DynamoDB rejects an update that sets the same path twice.
    QStringList added;
    for (const QString& id : siteIds)
        if (!product.sites->contains(id) && !added.contains(id))
            added.append(id);
    QStringList dropped;
    for (auto entry = product.sites->cbegin(); entry != product.sites->cend(); ++entry)
        if (!siteIds.contains(entry.key()))
            dropped.append(entry.key());
    // An unchanged set of shops returns without a write, so the edit stamp stays as it was.
    if (added.isEmpty() && dropped.isEmpty())
        co_return;
    const QList<Site> sites = co_await m_context.sitesForAccount(scope.accountId);
    const Site* current = siteWithId(sites, scope.siteId);

    QJsonObject names{{"#shops", "shops"}, {"#edit", "edit"}};
    UpdateItemOptions update;
    update.setExpressions.append({QStringLiteral("#edit"), QStringLiteral(":edit")});
    update.values.insert(":edit", sharingText(stamp()));
    for (int n = 0; n < added.size(); ++n) {
        const QString name = QStringLiteral("#add%1").arg(n);
        const QString value = QStringLiteral(":add%1").arg(n);
        // Shop ids go in through numbered placeholders such as "#add0", since an id may hold
        // characters that an expression path does not allow.
        names.insert(name, added[n]);
        update.setExpressions.append({QStringLiteral("#shops.") + name, value});
        const ProductSiteEntry entry =
            newShopEntry(product.price, product.categoryId, current, siteWithId(sites, added[n]));
        update.values.insert(value, QJsonObject{{"M", entryToDdb(entry)}});
    }
    for (int n = 0; n < dropped.size(); ++n) {
        const QString name = QStringLiteral("#drop%1").arg(n);
        names.insert(name, dropped[n]);
        update.removeAttributes.append(QStringLiteral("#shops.") + name);
    }
    // A row deleted since `product` was read makes the call fail instead of being written to.
    update.condition = QStringLiteral("attribute_exists(sk)");
    co_await m_table.updateItem(accountPk(scope.accountId), skPrefix + product.id, names, std::move(update));
}

// Writes the shop's private row and takes the shop off the shared one in the same transaction. No
// photos are copied; the private product keeps the keys it had.
QCoro::Task<void> ProductsRemoteRepository::unshareProduct(Product product)
{
    if (!product.sites)
        throw AppException(QStringLiteral("Product ") + product.id + QStringLiteral(" is not shared"));
    const ShareScope scope = requireShareScope(m_context);
    if (!product.sites->contains(scope.siteId))
        throw AppException(QStringLiteral("Product ") + product.id + QStringLiteral(" is not carried at this shop"));
    const QJsonValue edit = sharingText(stamp());
    Product own = product;
    own.sites.reset();
    QJsonObject privateRow = toDdb(own, scope.siteId);
    privateRow.insert("edit", edit);

    TransactItems items;
    items.putItems.append(privateRow);
    const QJsonObject sharedKey = productRowKey(accountPk(scope.accountId), skPrefix + product.id);
    // With entries for A and B, unsharing at A removes just A's entry. With A alone the shared row
    // would be carried nowhere, so it is archived and deleted instead.
    if (product.sites->size() > 1) {
        items.updateItems.append(
            TransactUpdate{.key = sharedKey,
                           .updateExpression = QStringLiteral("REMOVE #shops.#me SET #edit = :edit"),
                           .expressionAttributeNames = {{"#shops", "shops"}, {"#me", scope.siteId}, {"#edit", "edit"}},
                           .expressionAttributeValues = {{":edit", edit}}});
    } else {
        QJsonObject archived = toSharedDdb(product, scope.accountId);
        archived.insert("edit", edit);
        // The archive copy needs its own sort key also because DynamoDB refuses a transaction that
        // touches one item twice, and the original is deleted here.
        archived.insert("sk", sharingText(kShareArchivePrefix + skPrefix + product.id));
        items.putItems.append(archived);
        items.deleteItems.append(sharedKey);
    }
    co_await m_table.transactItems(std::move(items));
}

// Updates the rows one by one, not in a transaction. Rows that already have an entry for the new
// shop are skipped, so a repeated run adds only what is still absent.
QCoro::Task<int> ProductsRemoteRepository::carryNewSiteOnSharedProducts(QString accountId, QList<Site> sites,
                                                                        QString newSiteId, QString templateSiteId)
{
    const QList<QJsonObject> rows = co_await m_table.fetchList(accountPk(accountId), skPrefix);
    const Site* templateSite = siteWithId(sites, templateSiteId);
    const Site* newSite = siteWithId(sites, newSiteId);
    int changed = 0;
    for (const QJsonObject& row : rows) {
        const Product product = fromDdb(row);
        if (!product.sites || product.sites->contains(newSiteId))
            continue;
        const auto model = product.sites->constFind(templateSiteId);
        const bool carried = model != product.sites->constEnd();
        // `model` may be read only when the template shop carries the product. Otherwise the new
        // entry has no price and an empty category.
        const ProductSiteEntry entry = newShopEntry(carried ? model->price : std::nullopt,
                                                    carried ? model->categoryId : std::nullopt, templateSite, newSite);
        UpdateItemOptions update;
        update.setExpressions.append({QStringLiteral("#shops.#new"), QStringLiteral(":entry")});
        update.values.insert(":entry", QJsonObject{{"M", entryToDdb(entry)}});
        update.condition = QStringLiteral("attribute_exists(sk)");
        // Named first: GCC 12 miscompiles a braced list inside a co_await.
        const QJsonObject names{{QStringLiteral("#shops"), QStringLiteral("shops")},
                                {QStringLiteral("#new"), newSiteId}};
        // The try block sits inside the loop so that one failed row does not stop the rest: of
        // five rows, one already carried and one failing, the result is 3. A failure of the
        // listing above does reach the caller.
        try {
            co_await m_table.updateItem(accountPk(accountId), skPrefix + product.id, names, std::move(update));
            ++changed;
        } catch (const std::exception& error) {
            qCDebug(lcProducts).noquote() << QStringLiteral("Could not carry ") + product.id + QStringLiteral(" at ")
                                                 + newSiteId + QStringLiteral(": ") + QString::fromUtf8(error.what());
        }
    }
    co_return changed;
}

// Rows are put one at a time, so an exception part way leaves the earlier ones written and no
// count is returned.
QCoro::Task<int> ProductsRemoteRepository::seedProductsForNewSite(QString siteId, QList<Product> products)
{
    int written = 0;
    for (Product product : products) {
        product.sites.reset();  // a new shop's rows are its own
        co_await putProduct(std::move(product), siteId, std::nullopt, false);
        ++written;
    }
    co_return written;
}

}  // namespace brelvo
