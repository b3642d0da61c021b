#pragma once

#include "base/clock.h"
#include "base/di/provider.h"
#include "core/sync/stamped_write.h"
#include "exceptions/app_exception.h"
#include "features/products/data/catalogue_rule.h"
#include "features/products/model/product.h"
#include "features/products/model/product_field_changes.h"
#include "features/settings/model/site.h"
#include "utils/dynamo_service.h"

#include <QMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// A price for each shop named, by shop id; none where the shop has no price of its own.
using ShopPrices = QMap<QString, std::optional<double>>;

// Under the account's `sharedOnly` rule no product may belong to one shop alone.
class PrivateProductRefusedException : public AppException {
public:
    explicit PrivateProductRefusedException(QString productId);
    const QString& productId() const { return m_productId; }

private:
    QString m_productId;
};

// A shared product's carrying shops may change, but never to none.
class ProductCarriedNowhereException : public AppException {
public:
    explicit ProductCarriedNowhereException(QString productId);
    const QString& productId() const { return m_productId; }

private:
    QString m_productId;
};

class ProductMediaService;

// The parts of an update of a shared row that touches only this shop's entry.
struct SharedUpdateParts {
    QJsonObject names;
    QStringList remove;
    QList<QPair<QString, QString>> sets;
    QJsonObject values;

    QString expression() const;
};

// The product rows of the cloud table: a shop's private rows under "SITE#" + site id, the
// account's shared rows under "ACCOUNT#" + account id with one "shops" entry per carrying shop,
// archive copies under "DEL#PRODUCT#". Rows are read and written in the table's attribute form.
class ProductsRemoteRepository {
public:
    static inline const QString skPrefix = QStringLiteral("PRODUCT#");

    // What each call reads when it runs: the current shop and account, the signed-in user for
    // edit stamps and the catalogue rule as last read (none while it loads).
    struct Context {
        std::function<std::optional<QString>()> siteId;
        std::function<std::optional<QString>()> accountId;
        std::function<std::optional<QString>()> userId;
        std::function<std::optional<CatalogueMode>()> rule;
        // For moving products between the forms: the account's shops and the photo copier.
        std::function<QCoro::Task<QList<Site>>(QString accountId)> sitesForAccount;
        std::function<ProductMediaService&()> media;
    };

    ProductsRemoteRepository(DynamoService table, const Clock& clock, Context context)
        : m_table(std::move(table)), m_clock(clock), m_context(std::move(context))
    {
    }
    virtual ~ProductsRemoteRepository() = default;

    // The shop's private rows by category id as text; empty without a current site.
    QCoro::Task<QList<Product>> fetchProducts();
    // The account's shared rows in sort-key order, not folded; empty without an account.
    QCoro::Task<QList<Product>> fetchSharedProducts();
    QCoro::Task<std::optional<Product>> fetchProduct(QString id);
    QCoro::Task<std::optional<Product>> fetchSharedProduct(QString id);

    // A private product is put with a fresh stamp and without condition (so it also comes back
    // after a delete), or, given the copy the change was made on (`base`), with its own stamp and
    // only over that copy or itself. A shared one is created only where no row is, or updated only
    // where one still is.
    QCoro::Task<void> putProduct(Product product, QString siteId, std::optional<QString> accountId = std::nullopt,
                                 bool creating = false, std::optional<StampedBase> base = std::nullopt);
    // Sets only `changes` on the product's row (a shared one: the name, texts and sizes on the
    // row, price and category in this shop's entry) and its stamp to `product.lastEdit`. A
    // shop's own row takes it only while it is the copy `base` names or already this write; a
    // shared one while it still carries this shop. The table's condition failure otherwise, and
    // never a row made again.
    QCoro::Task<void> updateProductFields(Product product, ProductFieldChanges changes, QString siteId,
                                          std::optional<QString> accountId, StampedBase base);
    // The prices a manager set for other shops of a shared product, each only where that shop
    // still carries it (a shop that no longer does is passed over); none is a removed price.
    QCoro::Task<void> setShopPrices(Product product, std::optional<QString> accountId, ShopPrices prices);
    // Archives the row under "DEL#" and deletes it, in one transaction.
    QCoro::Task<void> deleteProduct(Product product, std::optional<QString> accountId, QString siteId);

    // A shop's private rows in sort-key order, as stored.
    QCoro::Task<QList<Product>> fetchProductsForSite(QString siteId);

    // Moving a product between the shop's and the account's form, and changing which shops carry
    // it. Each call is one transaction or one conditional update; refusals come before any write.
    // A share copies the photos to the account's prefix first, and only from the prefixes of
    // this account or its shops.
    QCoro::Task<void> shareProduct(Product product, QStringList siteIds);
    QCoro::Task<void> setCarriedSites(Product product, QStringList siteIds);
    QCoro::Task<void> unshareProduct(Product product);
    // A new shop's catalogue: an entry on every shared product it does not carry yet, modelled
    // on the template shop (the number of products changed; one product's failure is only
    // logged), and the private rows it starts with (the number written).
    QCoro::Task<int> carryNewSiteOnSharedProducts(QString accountId, QList<Site> sites, QString newSiteId,
                                                  QString templateSiteId);
    // Virtual so that account creation can be tested without the product rows.
    virtual QCoro::Task<int> seedProductsForNewSite(QString siteId, QList<Product> products);

    // The target shop's category of the same trimmed name, without regard to case; "" when none.
    static QString matchCategoryByName(const std::optional<QString>& categoryId, const Site* source,
                                       const Site* target);

    static SharedUpdateParts sharedUpdate(const Product& product, const QString& siteId, const QJsonObject& sharedRow,
                                          const QJsonValue& editStamp);
    static QString accountPk(const QString& accountId) { return CatalogueRuleRepository::accountPk(accountId); }
    static ProductSiteEntry entryFromProduct(const Product& product, const QString& siteId);
    static QJsonObject toDdb(const Product& product, const QString& siteId);
    static QJsonObject toSharedDdb(const Product& product, const QString& accountId);
    static QJsonObject entryToDdb(const ProductSiteEntry& entry);
    static Product fromDdb(const QJsonObject& row);

private:
    QString stamp() const;
    QCoro::Task<QStringList> copyPhotosToAccount(const Product& product, const QString& accountId,
                                                 const QString& siteId, const QList<Site>& sites);
    std::optional<QString> accountFor(const std::optional<QString>& given) const;

    DynamoService m_table;
    const Clock& m_clock;
    Context m_context;
};

std::shared_ptr<ProductsRemoteRepository> makeProductsRemoteRepository(Ref& ref);
// Rebuilt with every change of the current site id.
inline const Provider<ProductsRemoteRepository> productsRemoteRepositoryProvider{&makeProductsRemoteRepository};

}  // namespace brelvo
