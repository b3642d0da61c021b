/*
 * Holds what staff have typed and chosen for one product and turns it into what a save needs.
 * Texts are compared with a baseline, so typing a value back makes the form clean again, while any
 * other edit goes through markDirty and stays until resetDirty. Setters store first and emit
 * afterwards, so a slot reads the new value. The preview is rebuilt from the form's own fields,
 * apart from the id and category, which come from the loaded product. The shop choice is settled
 * later by resolveAvailability, once the account is known to have several shops.
 */
#include "features/products/services/product_edit_form.h"

#include "features/products/model/system_products.h"
#include "features/products/services/product_validator.h"
#include "utils/id_gen.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace brelvo {

size_t qHash(ProductSection section, size_t seed)
{
    // The global qHash is named in full: unqualified lookup would stop at this overload, and an
    // int does not convert to ProductSection.
    return ::qHash(static_cast<int>(section), seed);
}

QString formNumberText(std::optional<double> value)
{
    // No amount gives empty text, which keeps "no price" apart from a price of zero, shown as
    // "0.00".
    if (!value)
        return {};
    // Money reads with its cents; an amount finer than a cent (a unit cost) is shown whole, so a
    // save that leaves it alone keeps it.
    const double cents = *value * 100;
    // The tolerance absorbs binary rounding: 0.29 * 100 comes out a hair under 29 and still counts
    // as whole cents, giving "0.29". 0.4567 gives 45.67, 0.33 away from 46, and falls through to
    // the shortest form.
    if (std::isfinite(*value) && std::abs(cents) < 1e13 && std::abs(cents - std::round(cents)) < 1e-6)
        return QString::number(*value, 'f', 2);
    // The shortest text that reads back as the same double, so showing a fine amount loses
    // nothing. Amounts that are not finite, or of 1e13 cents and more, also end here.
    return QString::number(*value, 'g', QLocale::FloatingPointShortest);
}

QString ProductFieldKeys::otherShopPrice(const QString& siteId)
{
    return QStringLiteral("other-shop-price-") + siteId;
}

namespace {

// Shared by sectionsWithErrors and validate, so a section's mark and a field's message follow the
// same rules.
const ProductValidator kRules;

bool anySold(const QList<ProductVariant>& rows)
{
    // Only active rows count: a product whose size rows are all inactive is treated as sold
    // without sizes.
    return std::any_of(rows.begin(), rows.end(), [](const ProductVariant& row) { return row.active; });
}

// A comma read as a point: the preview's and the other shops' prices take it so.
std::optional<double> parseLoose(const QString& text)
{
    // "3,50" with stray spaces around it reaches parseFormNumber as "3.50".
    QString cleaned = text.trimmed();
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseFormNumber(cleaned);
}

}  // namespace

Product ProductEditForm::blankProduct()
{
    Product blank;
    blank.id = idGen14();
    blank.categoryId = QString();
    return blank;
}

bool ProductEditForm::anyOptionConsumes(const QList<ProductOption>& groups)
{
    // The choices of a group are ProductOptions too, so the search goes down through nested groups
    // and stops at the first one that consumes something.
    for (const ProductOption& group : groups) {
        if (!group.consumes.isEmpty())
            return true;
        if (!group.options.isEmpty() && anyOptionConsumes(group.options))
            return true;
    }
    return false;
}

ProductEditForm::ProductEditForm(Product product, std::optional<QString> productId, QObject* parent)
    : QObject(parent), m_loaded(std::move(product)), m_productId(std::move(productId))
{
    // Read from the member: the constructor's parameter has already been moved from.
    const Product& p = m_loaded;
    m_texts[index(ProductText::name)] = p.name;
    m_texts[index(ProductText::categoryId)] = p.categoryId.value_or(QString());
    m_texts[index(ProductText::description)] = p.description.value_or(QString());
    m_texts[index(ProductText::price)] = formNumberText(p.price);
    m_texts[index(ProductText::costPrice)] = formNumberText(p.costPrice);
    m_texts[index(ProductText::barcode)] = p.barcode.value_or(QString());
    m_texts[index(ProductText::webName)] = p.webName.value_or(QString());
    m_texts[index(ProductText::webDescription)] = p.webDescription.value_or(QString());
    m_options = p.options;
    m_consumes = p.consumes;
    m_variantDims = p.variantDims;
    m_variants = p.variants;
    m_imageKeys = p.imageKeys;
    m_course = p.course;
    m_thumbB64 = p.thumbB64;
    m_visibleToCustomer = p.visibleToCustomer;

    // Sections in use open at once; the stock section asks for itself once it finds the stock.
    if (!m_options.isEmpty())
        m_expanded.insert(ProductSection::options);
    if (anySold(p.variants))
        m_expanded.insert(ProductSection::sizes);
    // value_or makes an absent text and an empty one count alike, so neither opens a section.
    if (p.visibleToCustomer || !p.imageKeys.isEmpty() || !p.webName.value_or(QString()).isEmpty()
        || !p.webDescription.value_or(QString()).isEmpty())
        m_expanded.insert(ProductSection::online);
    if (!p.description.value_or(QString()).isEmpty() || p.costPrice)
        m_expanded.insert(ProductSection::advanced);
    if (!p.consumes.isEmpty() || anyOptionConsumes(m_options))
        m_expanded.insert(ProductSection::ingredients);

    updatePreviewProduct();
    // Taken once all eight texts are filled, so a form just opened is not dirty.
    m_baseline = m_texts;
}

void ProductEditForm::setLoaded(Product product)
{
    // Only the loaded product changes. Typed texts, lists, baseline and dirty marks stay, so a
    // save can hand in the stored product without undoing what staff typed meanwhile. The preview
    // is rebuilt because its id and category come from here.
    m_loaded = std::move(product);
    updatePreviewProduct();
    emit changed();
}

bool ProductEditForm::readOnly() const
{
    // Setters still store their value for such a product, but markDirty and syncDirty do nothing,
    // so it is never shown as changed.
    return SystemProducts::isSystemProduct(m_loaded.id);
}

void ProductEditForm::setText(ProductText field, const QString& text)
{
    // Stops the echo: a box that answers textChanged by setting the same text again ends here.
    if (m_texts[index(field)] == text)
        return;
    m_texts[index(field)] = text;
    emit textChanged(field);
    // Name and price are the only typed texts the preview holds, so the others need no rebuild.
    if (field == ProductText::name || field == ProductText::price)
        updatePreviewProduct();
    syncDirty();
}

void ProductEditForm::syncDirty()
{
    if (readOnly())
        return;
    // The form redraws only when the mark flips, not on each letter. With baseline "Tea", typing
    // "Teas" emits changed once, "Teas2" emits nothing, and going back to "Tea" emits it again,
    // unless another edit has set m_touched.
    const bool now = dirty();
    if (m_dirtyShown == now)
        return;
    m_dirtyShown = now;
    emit changed();
}

void ProductEditForm::setOptions(QList<ProductOption> options)
{
    m_options = std::move(options);
    updatePreviewProduct();
    markDirty();
    emit changed();
}

void ProductEditForm::setConsumes(QList<Consumption> consumes, bool marksDirty)
{
    m_consumes = std::move(consumes);
    updatePreviewProduct();
    // With marksDirty false a caller can put a list in place without it counting as an edit; an
    // earlier mark is kept.
    if (marksDirty)
        markDirty();
    emit changed();
}

void ProductEditForm::setVariants(QList<VariantDim> dims, QList<ProductVariant> rows)
{
    m_variantDims = std::move(dims);
    m_variants = std::move(rows);
    // Unticking every size of a product that was sold in sizes closes the section.
    if (!anySold(m_variants) && anySold(m_loaded.variants))
        m_expanded.remove(ProductSection::sizes);
    // The preview carries no sizes, so it is not rebuilt here.
    markDirty();
    emit changed();
}

bool ProductEditForm::hasSoldSizes() const
{
    return anySold(m_variants);
}

void ProductEditForm::setCourse(std::optional<Course> course)
{
    m_course = course;
    markDirty();
    emit changed();
}

void ProductEditForm::setImages(QStringList keys, std::optional<QString> thumb)
{
    m_imageKeys = std::move(keys);
    m_thumbB64 = std::move(thumb);
    updatePreviewProduct();
    markDirty();
    emit changed();
}

void ProductEditForm::setVisibleToCustomer(bool visible)
{
    m_visibleToCustomer = visible;
    markDirty();
    emit changed();
}

void ProductEditForm::setStockItem(std::optional<ProductStockItem> item, bool changedItem)
{
    m_stockItem = std::move(item);
    m_stockItemChanged = changedItem;
    // Passing false records the item as stored. It does not clear a dirty mark already set; that
    // is left to resetDirty.
    if (changedItem)
        markDirty();
    emit changed();
}

void ProductEditForm::setOpeningQty(std::optional<double> quantity)
{
    m_openingQty = quantity;
    markDirty();
    emit changed();
}

void ProductEditForm::setAvailability(AvailabilityChoice choice)
{
    m_availability = choice;
    markDirty();
    emit changed();
}

void ProductEditForm::resolveAvailability(const ProductFormShops& shops)
{
    // Runs once, at the first call that knows of several shops. Later calls must not overwrite
    // what staff have chosen since.
    if (m_availabilityResolved || !shops.multipleSites)
        return;
    m_availabilityResolved = true;
    // Without shop entries the choice stays as it is, thisShopOnly by default, and is still
    // counted as resolved.
    if (!m_loaded.sites)
        return;
    const QStringList carriedIds = m_loaded.carriedSiteIds();
    const QSet<QString> carried(carriedIds.begin(), carriedIds.end());
    QSet<QString> account;
    for (const Site& site : shops.accountSites)
        account.insert(site.id);
    // Compared as sets, so order and repeats do not matter. With account shops A, B and C, entries
    // for A and B, and A the current shop, the choice becomes chooseShops with only B in the
    // chosen list.
    m_availability = carried == account ? AvailabilityChoice::allShops : AvailabilityChoice::chooseShops;
    m_chosenSiteIds.clear();
    for (const QString& id : carriedIds)
        if ((!shops.siteId || id != *shops.siteId) && !m_chosenSiteIds.contains(id))
            m_chosenSiteIds.append(id);
    // No markDirty here: this reads what is loaded and is not an edit.
    emit changed();
}

void ProductEditForm::setSiteChosen(const QString& siteId, bool chosen)
{
    // Removing first keeps an id in the list at most once; a shop ticked again moves to the end.
    m_chosenSiteIds.removeAll(siteId);
    if (chosen)
        m_chosenSiteIds.append(siteId);
    markDirty();
    emit changed();
}

AvailabilityChoice ProductEditForm::effectiveAvailability(CatalogueMode mode) const
{
    // The staff's own choice is left in m_availability and applies again if the mode is no longer
    // sharedOnly.
    return mode == CatalogueMode::sharedOnly ? AvailabilityChoice::allShops : m_availability;
}

QList<Site> ProductEditForm::carriedOtherSites(AvailabilityChoice choice, const QList<Site>& siblingSites) const
{
    switch (choice) {
    case AvailabilityChoice::thisShopOnly:
        return {};
    case AvailabilityChoice::allShops:
        return siblingSites;
    case AvailabilityChoice::chooseShops:
        break;
    }
    QList<Site> chosen;
    // Walks the sibling shops, so the result follows their order and not the order of ticking.
    for (const Site& site : siblingSites)
        if (m_chosenSiteIds.contains(site.id))
            chosen.append(site);
    return chosen;
}

QString ProductEditForm::otherShopPriceText(const QString& siteId)
{
    // The text is made from the loaded entry on first use and then kept, so a later setLoaded does
    // not replace what was typed. This insertion is why the method, and those that call it, are
    // not const.
    auto found = m_otherShopPrices.find(siteId);
    if (found == m_otherShopPrices.end()) {
        std::optional<double> price;
        if (m_loaded.sites && m_loaded.sites->contains(siteId))
            price = m_loaded.sites->value(siteId).price;
        found = m_otherShopPrices.insert(siteId, formNumberText(price));
    }
    return *found;
}

void ProductEditForm::setOtherShopPriceText(const QString& siteId, const QString& text)
{
    // Seeds the text first. Without it a shop not yet asked for would be compared with an empty
    // string, and clearing its loaded price would look like no change.
    otherShopPriceText(siteId);
    if (m_otherShopPrices.value(siteId) == text)
        return;
    m_otherShopPrices.insert(siteId, text);
    markDirty();
}

std::optional<std::optional<QStringList>> ProductEditForm::carriedSiteIdsForSave(const ProductFormShops& shops) const
{
    if (!shops.multipleSites)
        return std::nullopt;
    const AvailabilityChoice choice = effectiveAvailability(shops.mode);
    // An outer value holding an inner none: "this shop alone", which the save must tell apart from
    // the outer none above for a one-shop account.
    if (choice == AvailabilityChoice::thisShopOnly)
        return std::optional<QStringList>();
    QStringList ids;
    const auto add = [&ids](const QString& id) {
        if (!ids.contains(id))
            ids.append(id);
    };
    // The current shop goes first and add skips repeats. With current shop A and C then B ticked,
    // the result is A, C, B; for all shops, A is not added again when the account list reaches it.
    if (shops.siteId)
        add(*shops.siteId);
    if (choice == AvailabilityChoice::allShops) {
        for (const Site& site : shops.accountSites)
            add(site.id);
    } else {
        for (const QString& id : m_chosenSiteIds)
            add(id);
    }
    return std::optional<QStringList>(ids);
}

QMap<QString, std::optional<double>> ProductEditForm::otherShopPricesForSave(const ProductFormShops& shops)
{
    QMap<QString, std::optional<double>> prices;
    if (!shops.multipleSites)
        return prices;
    // Only shops the product will be carried in are sent. A price typed for a shop that was
    // unticked afterwards stays in the form but is left out.
    for (const Site& site : carriedOtherSites(effectiveAvailability(shops.mode), shops.siblingSites))
        prices.insert(site.id, parseLoose(otherShopPriceText(site.id)));
    return prices;
}

void ProductEditForm::toggle(ProductSection section)
{
    // QSet::remove answers whether the section was there: if it was, it is now closed; if not, it
    // is opened.
    if (!m_expanded.remove(section))
        m_expanded.insert(section);
    emit changed();
}

void ProductEditForm::expand(ProductSection section)
{
    if (m_expanded.contains(section))
        return;
    m_expanded.insert(section);
    emit changed();
}

void ProductEditForm::collapse(ProductSection section)
{
    if (m_expanded.remove(section))
        emit changed();
}

void ProductEditForm::setSectionErrors(QSet<ProductSection> sections)
{
    m_sectionErrors = std::move(sections);
    // Marked sections are opened so their problems can be seen. Clearing the marks later does not
    // close them.
    m_expanded.unite(m_sectionErrors);
    emit changed();
}

void ProductEditForm::addSectionError(ProductSection section)
{
    m_sectionErrors.insert(section);
    m_expanded.insert(section);
    emit changed();
}

void ProductEditForm::markDirty()
{
    // Acts on the first edit only. Once m_touched is set, typing a text back to its baseline no
    // longer makes the form clean.
    if (readOnly() || m_touched)
        return;
    m_touched = true;
    m_dirtyShown = true;
    emit changed();
}

bool ProductEditForm::dirty() const
{
    return m_touched || m_texts != m_baseline;
}

void ProductEditForm::resetDirty()
{
    // Emits nothing, so whoever calls it must cause the redraw that shows the cleared mark; in
    // saveProductForm that is the end of the saving state.
    m_touched = false;
    m_dirtyShown = false;
    m_baseline = m_texts;
}

void ProductEditForm::updatePreviewProduct()
{
    // Built afresh, so fields not listed keep a blank product's defaults. The swap comes before
    // the signal, so listeners read the new preview.
    Product preview;
    preview.id = m_loaded.id;
    preview.categoryId = m_loaded.categoryId;
    preview.name = text(ProductText::name);
    preview.price = parseLoose(text(ProductText::price));
    preview.options = m_options;
    preview.imageKeys = m_imageKeys;
    preview.thumbB64 = m_thumbB64;
    preview.consumes = m_consumes;
    m_preview = std::move(preview);
    emit previewChanged();
}

QSet<ProductSection> ProductEditForm::sectionsWithErrors(const ProductFormShops& shops,
                                                         std::optional<bool> ingredientsHaveError)
{
    // Only computes the set and leaves m_sectionErrors alone; the caller decides whether to show
    // it. A validator answers a message when its rule fails, so a value here means an error.
    QSet<ProductSection> marked;
    if (kRules.titleValidator(text(ProductText::name)) || kRules.priceValidator(text(ProductText::price))
        || kRules.categoryValidator(text(ProductText::categoryId)))
        marked.insert(ProductSection::essentials);
    if (shops.multipleSites) {
        for (const Site& site : carriedOtherSites(effectiveAvailability(shops.mode), shops.siblingSites))
            if (kRules.optionalPriceValidator(otherShopPriceText(site.id)))
                marked.insert(ProductSection::availability);
    }
    if (kRules.webNameValidator(text(ProductText::webName)))
        marked.insert(ProductSection::online);
    if (kRules.optionalPriceValidator(text(ProductText::costPrice)))
        marked.insert(ProductSection::advanced);
    // None, when the ingredients section is not on screen, counts as no error.
    if (ingredientsHaveError.value_or(false))
        marked.insert(ProductSection::ingredients);
    return marked;
}

bool ProductEditForm::validate(const ProductFormShops& shops)
{
    // Messages from the last run go first, so a field that now passes has no entry and fieldError
    // answers none.
    m_fieldErrors.clear();
    const auto check = [this](const QString& key, const std::optional<QString>& message) {
        if (message)
            m_fieldErrors.insert(key, *message);
    };
    check(ProductFieldKeys::name, kRules.titleValidator(text(ProductText::name)));
    check(ProductFieldKeys::price, kRules.priceValidator(text(ProductText::price)));
    check(ProductFieldKeys::category, kRules.categoryValidator(text(ProductText::categoryId)));
    // The web name's field stands in the online section, which only a shop selling online shows.
    if (shops.selfOrder)
        check(ProductFieldKeys::webName, kRules.webNameValidator(text(ProductText::webName)));
    if (shops.multipleSites) {
        for (const Site& site : carriedOtherSites(effectiveAvailability(shops.mode), shops.siblingSites))
            check(ProductFieldKeys::otherShopPrice(site.id), kRules.optionalPriceValidator(otherShopPriceText(site.id)));
    }
    emit changed();
    return m_fieldErrors.isEmpty();
}

std::optional<QString> ProductEditForm::fieldError(const QString& key) const
{
    const auto found = m_fieldErrors.find(key);
    return found == m_fieldErrors.end() ? std::nullopt : std::optional<QString>(*found);
}

QStringList ProductEditForm::removedPhotos() const
{
    // Measured against the loaded product, so ask before setLoaded hands in the saved one: its
    // photo list would no longer name those removed.
    QStringList removed;
    for (const QString& key : m_loaded.imageKeys)
        if (!m_imageKeys.contains(key))
            removed.append(key);
    return removed;
}

void ProductEditForm::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit changed();
}

std::optional<QString> advancedSummaryOf(const Product& product)
{
    QStringList parts;
    if (!product.description.value_or(QString()).isEmpty())
        parts.append(QStringLiteral("notes"));
    if (product.course)
        parts.append(label(*product.course).toLower());
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

}  // namespace brelvo
