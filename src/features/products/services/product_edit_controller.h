#pragma once

// The writes of the product form: a product saved with the shops that carry it, deleted, or
// copied under new ids. One state the form watches (done, busy or failed); after a write that
// succeeded it refreshes the product reads. Closing the form is the form's own step, once the
// stock written after the product has been stored too.

#include "base/di/notifier_provider.h"
#include "base/random_source.h"
#include "features/products/data/products_remote_repository.h"
#include "features/products/model/product.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace brelvo {

class ProductsCachedRepository;

struct ProductEditState {
    enum class Kind { done, busy, failed };
    Kind kind = Kind::done;
    std::exception_ptr error;  // with `failed` only

    bool isBusy() const { return kind == Kind::busy; }
    bool isFailed() const { return kind == Kind::failed; }
};

// What the form's save hands over: the texts as typed and its own lists.
struct ProductUpsert {
    Product loaded;
    QString name;
    QString description;
    QString categoryId;
    QString price;
    QString costPrice;
    QString barcode;
    QList<ProductOption> options;
    QStringList imageKeys;
    bool visibleToCustomer = false;
    QList<Consumption> consumes;
    QList<VariantDim> variantDims;
    QList<ProductVariant> variants;
    std::optional<Course> course;
    QString webName;
    QString webDescription;
    // Absent for a one-shop account; else the shops to carry it, none meaning this shop alone.
    std::optional<std::optional<QStringList>> carriedSiteIds;
    QMap<QString, std::optional<double>> otherShopPrices;  // empty for a one-shop account
    QString siteId;                                        // empty when there is none
    // Told the product as stored once a change of the shops carrying it went through, before
    // the product itself is written: a later failure leaves the form on the moved product.
    std::function<void(const Product&)> carried{};
};

class ProductEditController : public Notifier<ProductEditState> {
public:
    // The product as written, or none when the write failed (the state carries the failure).
    QCoro::Task<std::optional<Product>> upsertProduct(ProductUpsert input);
    // True once deleted.
    QCoro::Task<bool> deleteProduct(Product product);
    // The copy's id, or none when the write failed or the controller went meanwhile.
    QCoro::Task<std::optional<QString>> copyProduct(Product product);

protected:
    ProductEditState build(Ref& ref) override;

private:
    void settle(const CancellationToken& alive, std::exception_ptr failure);
    void refreshAfter(const QString& productId);

    ProviderContainer* m_container = nullptr;
};

// One controller for the screens that use it; made anew, done, for the next.
inline const NotifierProvider<ProductEditController> productEditControllerProvider{AutoDispose};

// The copy of a product: new ids for it, its option groups and choices and its sizes; " (Copy)"
// after the name; no barcodes, photos, web pictures, thumbnail, shop entries or edit stamp; not
// listed online; the recipe line of its own stock item dropped.
Product copyProductWithNewIds(const Product& product, RandomSource& random = RandomSource::secure());

// How the shops that carry a product change between the loaded product and the shops asked for.
enum class CarriedChange { none, share, unshare, recarry };
CarriedChange carriedChangeOf(const Product& loaded, const std::optional<QStringList>& siteIds);

// The per-shop entries of the product to save for the shops asked for: the loaded entries kept,
// new ones priced from the product, then the other shops' typed prices laid over them.
QMap<QString, ProductSiteEntry> siteEntriesFor(const Product& toSave, const Product& loaded, const QStringList& siteIds,
                                               const QMap<QString, std::optional<double>>& otherShopPrices);

// The other shops' prices of `otherShopPrices` that differ from what the cloud holds for them
// once the shops are carried: only these are written, so a stale copy overwrites nothing.
ShopPrices changedShopPrices(const Product& loaded, const QMap<QString, ProductSiteEntry>& carried,
                             const ShopPrices& otherShopPrices);

// Writes the product with its shops: shares, unshares or re-carries first, then records the
// product (an update when the shop's copy holds it). What an earlier step wrote stays written
// when a later one fails; `carried` hears the product as stored after a change of its shops.
// Answers the product as recorded.
QCoro::Task<Product> saveWithAvailability(ProductsCachedRepository& repository, Product product, Product loaded,
                                          std::optional<std::optional<QStringList>> carriedSiteIds,
                                          QMap<QString, std::optional<double>> otherShopPrices,
                                          std::function<void(const Product&)> carried = {});

}  // namespace brelvo
