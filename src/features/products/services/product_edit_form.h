#pragma once

// The product form's working copy of one product, for as long as its screen is shown: the eight
// texts the staff type, the lists the sections give back, the shops that carry it, which
// sections are open or marked, and whether it differs from what was loaded or last saved. It
// knows nothing of widgets; the screen draws it and every section changes it through it.

#include "features/products/model/product.h"
#include "features/products/services/product_form_shops.h"
#include "features/products/services/product_stock.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace brelvo {

// In the form's order.
enum class ProductSection { essentials, availability, options, sizes, ingredients, online, stock, advanced };
size_t qHash(ProductSection section, size_t seed = 0);

// The eight texts of the form, in their order.
enum class ProductText { name, categoryId, description, price, costPrice, barcode, webName, webDescription };
inline constexpr std::array<ProductText, 8> allProductTexts{
    ProductText::name,    ProductText::categoryId, ProductText::description, ProductText::price,
    ProductText::costPrice, ProductText::barcode,  ProductText::webName,     ProductText::webDescription};

enum class AvailabilityChoice { thisShopOnly, allShops, chooseShops };

// An amount as the form first shows it: 4 as "4.00", 4.5 as "4.50", 0.4567 as "0.4567"; none as
// empty text.
QString formNumberText(std::optional<double> value);

// Keys of the fields whose messages the form keeps after a validation.
namespace ProductFieldKeys {
inline const QString name = QStringLiteral("product-name-field");
inline const QString price = QStringLiteral("product-price-field");
inline const QString category = QStringLiteral("product-category-field");
inline const QString webName = QStringLiteral("product-web-name-field");
QString otherShopPrice(const QString& siteId);  // "other-shop-price-" + id
}  // namespace ProductFieldKeys

class ProductEditForm : public QObject {
    Q_OBJECT
public:
    // `productId` none: a new product.
    ProductEditForm(Product product, std::optional<QString> productId, QObject* parent = nullptr);

    // A blank new product under a fresh 14-character id.
    static Product blankProduct();
    static bool anyOptionConsumes(const QList<ProductOption>& groups);

    // The product as most recently handed in; what was typed is never refilled from it.
    const Product& loaded() const { return m_loaded; }
    void setLoaded(Product product);
    const std::optional<QString>& productId() const { return m_productId; }
    bool editing() const { return m_productId.has_value(); }
    bool readOnly() const;  // a built-in system product

    QString text(ProductText field) const { return m_texts[index(field)]; }
    // From a box as staff type, or from a section or the form itself (`textChanged` then tells
    // the box).
    void setText(ProductText field, const QString& text);

    const QList<ProductOption>& options() const { return m_options; }
    void setOptions(QList<ProductOption> options);
    const QList<Consumption>& consumes() const { return m_consumes; }
    void setConsumes(QList<Consumption> consumes, bool marksDirty = true);
    const QList<VariantDim>& variantDims() const { return m_variantDims; }
    const QList<ProductVariant>& variants() const { return m_variants; }
    void setVariants(QList<VariantDim> dims, QList<ProductVariant> rows);
    bool hasSoldSizes() const;
    const std::optional<Course>& course() const { return m_course; }
    void setCourse(std::optional<Course> course);
    const QStringList& imageKeys() const { return m_imageKeys; }
    const std::optional<QString>& thumbB64() const { return m_thumbB64; }
    void setImages(QStringList keys, std::optional<QString> thumb);
    bool visibleToCustomer() const { return m_visibleToCustomer; }
    void setVisibleToCustomer(bool visible);

    // The product's stock item as the stock section last reported it.
    const std::optional<ProductStockItem>& stockItem() const { return m_stockItem; }
    bool stockItemChanged() const { return m_stockItemChanged; }
    void setStockItem(std::optional<ProductStockItem> item, bool changed);
    const std::optional<double>& openingQty() const { return m_openingQty; }
    void setOpeningQty(std::optional<double> quantity);

    // Which shops carry it. The choice is read from the loaded product's shop entries once, when
    // the account is known to have several shops.
    AvailabilityChoice availability() const { return m_availability; }
    void setAvailability(AvailabilityChoice choice);
    bool availabilityResolved() const { return m_availabilityResolved; }
    void resolveAvailability(const ProductFormShops& shops);
    const QStringList& chosenSiteIds() const { return m_chosenSiteIds; }
    void setSiteChosen(const QString& siteId, bool chosen);
    AvailabilityChoice effectiveAvailability(CatalogueMode mode) const;
    QList<Site> carriedOtherSites(AvailabilityChoice choice, const QList<Site>& siblingSites) const;
    // The price box of another shop, made from its entry's price on first use.
    QString otherShopPriceText(const QString& siteId);
    void setOtherShopPriceText(const QString& siteId, const QString& text);
    // Absent for one shop alone; none for this shop alone; else the shops, this one first.
    std::optional<std::optional<QStringList>> carriedSiteIdsForSave(const ProductFormShops& shops) const;
    QMap<QString, std::optional<double>> otherShopPricesForSave(const ProductFormShops& shops);

    const QSet<ProductSection>& expanded() const { return m_expanded; }
    bool isExpanded(ProductSection section) const { return m_expanded.contains(section); }
    void toggle(ProductSection section);
    void expand(ProductSection section);
    void collapse(ProductSection section);
    const QSet<ProductSection>& sectionErrors() const { return m_sectionErrors; }
    void setSectionErrors(QSet<ProductSection> sections);
    void addSectionError(ProductSection section);

    // Every change that no text shows; nothing for a system product.
    void markDirty();
    bool dirty() const;
    bool dirtyShown() const { return m_dirtyShown; }
    // The texts now become the baseline and the marks go, without a redraw.
    void resetDirty();

    // What the options preview and the ingredients show.
    const Product& previewProduct() const { return m_preview; }

    // The sections whose fields fail their rules now; `ingredientsHaveError` is the ingredients
    // section's own judgement, none when it is not on screen.
    QSet<ProductSection> sectionsWithErrors(const ProductFormShops& shops, std::optional<bool> ingredientsHaveError);
    // Every field with a rule keeps its message (none when it passes) until the next time; true
    // when all pass.
    bool validate(const ProductFormShops& shops);
    std::optional<QString> fieldError(const QString& key) const;

    // The photos the loaded product had that the form no longer names, in their order.
    QStringList removedPhotos() const;

    // A save runs: Save stays off until it ends.
    bool saving() const { return m_saving; }
    void setSaving(bool saving);

signals:
    // Draw the form again.
    void changed();
    // A text was set from outside its box.
    void textChanged(ProductText field);
    void previewChanged();

private:
    static int index(ProductText field) { return static_cast<int>(field); }
    void updatePreviewProduct();
    void syncDirty();

    Product m_loaded;
    std::optional<QString> m_productId;
    std::array<QString, 8> m_texts;
    std::array<QString, 8> m_baseline;
    QList<ProductOption> m_options;
    QList<Consumption> m_consumes;
    QList<VariantDim> m_variantDims;
    QList<ProductVariant> m_variants;
    std::optional<Course> m_course;
    std::optional<ProductStockItem> m_stockItem;
    bool m_stockItemChanged = false;
    std::optional<double> m_openingQty;
    Product m_preview;
    AvailabilityChoice m_availability = AvailabilityChoice::thisShopOnly;
    bool m_availabilityResolved = false;
    QStringList m_chosenSiteIds;  // in the order ticked
    QHash<QString, QString> m_otherShopPrices;
    QStringList m_imageKeys;
    std::optional<QString> m_thumbB64;
    bool m_visibleToCustomer = false;
    QSet<ProductSection> m_expanded;
    QSet<ProductSection> m_sectionErrors;
    QHash<QString, QString> m_fieldErrors;
    bool m_touched = false;
    bool m_dirtyShown = false;
    bool m_saving = false;
};

// The summary of "Advanced", from the product as loaded: "notes" and the course in lower case,
// joined by " · "; none when neither applies.
std::optional<QString> advancedSummaryOf(const Product& product);

}  // namespace brelvo
