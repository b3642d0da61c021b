#pragma once

// What the stock item sheet shows, from the item it opened with, the working copy typed since and
// what has been read meanwhile: the figures or the note that the item is not counted here, the
// product that owns its name, unit or cost, why its unit is locked, its batches, its suppliers and
// the products that use it.

#include "core/stock_money.h"
#include "features/inventory/model/batches_on_shelf.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_summary.h"
#include "features/inventory/model/supplier.h"
#include "features/inventory/services/costing/product_cost_service.h"
#include "features/inventory/services/stock/stock_section_view.h"
#include "features/products/model/product.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <utility>

namespace brelvo {

enum class StockDetailAction { wastage, adjust, product, whatif };

struct StockDetailResult {
    StockDetailAction action;
    std::optional<QString> productId{};  // with `product` only
    bool operator==(const StockDetailResult&) const = default;
};

struct StockDetailInputs {
    StockItem item;
    QList<Product> products;
    std::optional<StockSummary> summary;
    QString siteId;
    QStringList categoryOptions;
    QStringList locationOptions;
};

// One line of the figures: a muted label and a bold value.
struct StockFigure {
    QString label;
    QString value;
    bool operator==(const StockFigure&) const = default;
};

// "On hand", "Days left", "Avg cost" and "Last count" of a tracked item; the last count's time
// is shown in `zone`.
inline QList<StockFigure> stockDetailFigures(const StockItem& item, const std::optional<StockSummary>& summary,
                                             const StockMoney& money, const QTimeZone& zone)
{
    const double onHand = StockSummary::heldOf(summary);
    const double costValue = summary ? summary->costValue : 0;
    QString average = QStringLiteral("\u2014");
    if (onHand > 0 && isAboveZero(costValue)) {
        const StockMoney forItem = money.forItem(item.taxRate);
        average = QStringLiteral("$") + QString::number(forItem.show(costValue / onHand), 'f', 2)
                  + QStringLiteral(" / ") + label(item.baseUnit) + QStringLiteral(" ") + forItem.suffix();
    } else if (onHand > 0) {
        average = QStringLiteral("set by the first delivery");
    }
    QString lastCount = QStringLiteral("Never");
    if (summary && summary->lastCountAt) {
        const QDateTime at = QDateTime::fromString(*summary->lastCountAt, Qt::ISODateWithMs);
        if (at.isValid())
            lastCount = formatDateTime(at.toTimeZone(zone));
    }
    return {{QStringLiteral("On hand"), Units::format(item.baseUnit, onHand, item.displayUnit)},
            {QStringLiteral("Days left"), daysLeftText(summary)},
            {QStringLiteral("Avg cost"), average},
            {QStringLiteral("Last count"), lastCount}};
}

// Why "Counted in" cannot change: stock on hand here (also below 0) or at another shop of the
// account, a recipe measuring in it, or the other shops' stock not read yet.
enum class StockUnitLock { onHand, elsewhere, recipe, unchecked };

// `acrossSites` is every shop's on hand of the item, none until it has been read.
inline std::optional<StockUnitLock> stockUnitLock(const StockItem& item, const std::optional<StockSummary>& summary,
                                                  const QList<Product>& products,
                                                  const std::optional<QHash<QString, double>>& acrossSites)
{
    if (StockSummary::heldOf(summary) != 0)
        return StockUnitLock::onHand;
    // The item is the account's: another shop's stock of it would be read in the new unit.
    if (acrossSites)
        for (const double held : *acrossSites)
            if (!isNoStock(held))
                return StockUnitLock::elsewhere;
    if (!CostWhatIfService::whereUsed(item.id, products).isEmpty())
        return StockUnitLock::recipe;
    if (!acrossSites)
        return StockUnitLock::unchecked;
    return std::nullopt;
}

// The product that sells the item as it comes: its id is the item's, its one recipe line the item.
inline std::optional<Product> selfProductOf(const StockItem& item, const QList<Product>& products)
{
    for (const Product& product : products)
        if (product.id == item.id && product.consumes.size() == 1 && product.consumes.front().stockItemId == item.id)
            return product;
    return std::nullopt;
}

// The first product with a variant of the item's id: the item is one of its sizes.
inline std::optional<Product> sizeProductOf(const StockItem& item, const QList<Product>& products)
{
    for (const Product& product : products)
        for (const ProductVariant& variant : product.variants)
            if (variant.id == item.id)
                return product;
    return std::nullopt;
}

// The suppliers an item can still be given: listed, not archived, not on it yet.
inline QList<Supplier> addableSuppliers(const QList<Supplier>& listed, const QList<SupplierItem>& onItem)
{
    QList<Supplier> addable;
    for (const Supplier& supplier : listed)
        if (!supplier.archived && std::none_of(onItem.begin(), onItem.end(), [&](const SupplierItem& entry) {
                return entry.supplierId == supplier.id;
            }))
            addable.append(supplier);
    return addable;
}

// The sheet's working copy: the name and units change the item at once, the rest is kept apart
// until it is saved.
struct StockDetailDraft {
    StockItem item;
    std::optional<QString> category;
    std::optional<QString> location;
    std::optional<double> warnAt;
    QList<StockBatch> batches;
    QList<SupplierItem> supplierItems;
    QHash<QString, QString> skuTexts;  // the code typed per supplier id
    bool shelfLifeOpen = false;
    QString shelfLifeText;
    std::optional<StockPack> buyPackAtOpen;
    QList<StockPack> otherPacks;
    QList<int> packIds;  // one stable number per outer row
    int nextPackId = 0;
    int packsCleared = 0;  // a clear of the outers' sizes makes their rows again
    // What the cost field starts from, and what it now says.
    std::optional<StockPack> costStartPack;
    std::optional<double> costStartUnit;
    std::optional<StockPack> costPack;
    std::optional<double> unitCost;

    static StockDetailDraft of(const StockDetailInputs& inputs)
    {
        const StockItem& item = inputs.item;
        const StockSiteSettings* here = item.settingsFor(inputs.siteId);
        StockDetailDraft draft{.item = item,
                               .category = item.category,
                               .location = here ? here->location : std::nullopt,
                               .warnAt = here ? here->reorderPoint : std::nullopt,
                               .batches = here ? here->batches : QList<StockBatch>(),
                               .supplierItems = item.supplierItems,
                               .shelfLifeOpen = item.shelfLifeDays.has_value(),
                               .shelfLifeText = item.shelfLifeDays ? QString::number(*item.shelfLifeDays) : QString(),
                               .buyPackAtOpen = item.buyPack()};
        for (const SupplierItem& entry : std::as_const(draft.supplierItems))
            draft.skuTexts.insert(entry.supplierId, entry.supplierSku.value_or(QString()));
        for (const StockPack& pack : item.packs)
            if (!(draft.buyPackAtOpen && pack == *draft.buyPackAtOpen && pack.defaultBuy))
                draft.otherPacks.append(pack);
        for (int i = 0; i < draft.otherPacks.size(); ++i)
            draft.packIds.append(i);
        draft.nextPackId = int(draft.otherPacks.size());
        draft.costStartPack = draft.buyPackAtOpen;
        draft.costStartUnit = item.typedCost;
        draft.costPack = draft.buyPackAtOpen;
        draft.unitCost = item.typedCost;
        return draft;
    }
};

// What the sheet has read since it opened.
struct StockDetailReads {
    QList<Supplier> suppliers;                            // the account's, as last read
    std::optional<QHash<QString, double>> acrossSites{};  // every shop's on hand, once read
};

// What the figures and dates are read with.
struct StockDetailContext {
    StockMoney money;
    QTimeZone zone = QTimeZone::utc();
    QDate today;
};

// A product the item's name, unit or cost belongs to.
struct StockDetailOwner {
    QString productId;
    QString name;
    bool operator==(const StockDetailOwner&) const = default;
};

struct StockBatchLook {
    QString id;
    QString name;      // "Batch L12", "No batch number"
    QString subtitle;  // "Best before 7 Mar 2025 · about 2 kg left"
    bool overdue = false;
    bool operator==(const StockBatchLook&) const = default;
};

struct StockSupplierLook {
    QString id;
    QString name;  // "A supplier" until the suppliers are read
    QString packName;
    bool operator==(const StockSupplierLook&) const = default;
};

struct StockUseLook {
    QString productId;
    QString title;  // "Latte - Large"
    QString amount;
    bool operator==(const StockUseLook&) const = default;
};

struct StockDetailView {
    QString heading;
    bool trackedHere = false;
    QList<StockFigure> figures;
    bool nameReadOnly = false;
    std::optional<QString> nameHint;
    // Sold as it comes: the product owns the name and the unit.
    std::optional<StockDetailOwner> unitOwner;
    QString ownedUnit;  // "Unit g, shown as kg"
    QString ownedUnitHelp;
    std::optional<StockUnitLock> unitLock;
    QString unitHelp;
    QString unitShape;  // another unit or lock makes the pickers again
    // One of a product's sizes: the product owns the name and the cost.
    std::optional<StockDetailOwner> costOwner;
    QString ownedCost;  // "$2.50", "Not set yet"
    QString ownedCostHelp;
    QList<StockBatchLook> batches;
    bool suppliersShown = false;
    bool suppliersTitled = false;
    QList<StockSupplierLook> suppliers;
    QList<std::pair<QString, QString>> addable;  // id, name
    QList<StockUseLook> uses;
    QString whatIf;  // "Cost goes to $__ per g"

    bool operator==(const StockDetailView&) const = default;
};

inline QString stockUnitHelp(std::optional<StockUnitLock> lock, BaseUnit unit)
{
    if (!lock)
        return QStringLiteral("Everything below is measured in this.");
    switch (*lock) {
    case StockUnitLock::onHand: return QStringLiteral("Locked while there is stock on hand. Count it to zero first.");
    case StockUnitLock::elsewhere:
        return QStringLiteral("Locked while another shop has stock of it. Count it to zero there first.");
    case StockUnitLock::unchecked: return QStringLiteral("Locked until the other shops' stock of it has been checked.");
    case StockUnitLock::recipe:
        return QStringLiteral("Locked because a recipe measures this in ") + label(unit)
               + QStringLiteral(". Change the recipes under Where used first.");
    }
    return {};
}

inline QList<StockBatchLook> stockBatchLooks(const QList<StockBatch>& batches, const StockItem& item, double onHand,
                                             const QDate& today)
{
    QList<StockBatchLook> looks;
    for (const BatchLeft& left : BatchesOnShelf::estimate(batches, onHand)) {
        const StockBatch& batch = left.batch;
        const QString code = batch.lot.code.value_or(QString());
        QStringList parts;
        const std::optional<QDate> bestBefore = batch.lot.expiryDate();
        if (bestBefore)
            parts.append(QStringLiteral("Best before ") + bestBeforeLabel(*bestBefore));
        parts.append(left.left > 0
                         ? QStringLiteral("about ") + Units::format(item.baseUnit, left.left, item.displayUnit)
                               + QStringLiteral(" left")
                         : QStringLiteral("sold through"));
        looks.append({.id = batch.id,
                      .name = code.isEmpty() ? QStringLiteral("No batch number") : QStringLiteral("Batch ") + code,
                      .subtitle = parts.join(QStringLiteral(" · ")),
                      .overdue = left.left > 0 && bestBefore && *bestBefore < today});
    }
    return looks;
}

inline StockDetailView stockDetailViewOf(const StockDetailInputs& opened, const StockDetailDraft& draft,
                                         const StockDetailReads& read, const StockDetailContext& context)
{
    const StockItem& given = opened.item;
    const StockItem& item = draft.item;
    StockDetailView view{.heading = item.name,
                         .trackedHere = given.trackedAt(opened.siteId),
                         .figures = stockDetailFigures(given, opened.summary, context.money, context.zone)};

    const std::optional<Product> self = selfProductOf(given, opened.products);
    const std::optional<Product> sized = sizeProductOf(given, opened.products);
    view.nameReadOnly = self || sized;
    if (sized)
        view.nameHint = QStringLiteral("Named with the product's sizes.");
    else if (self)
        view.nameHint = QStringLiteral("Renamed with the product, below.");
    if (self) {
        view.unitOwner = StockDetailOwner{self->id, self->name};
        view.ownedUnit = QStringLiteral("Unit ") + label(given.baseUnit);
        if (given.displayUnit)
            view.ownedUnit += QStringLiteral(", shown as ") + label(*given.displayUnit);
        view.ownedUnitHelp =
            QStringLiteral("You sell this as it comes, so its name and unit belong to ") + self->name
            + QStringLiteral(
                ". Changing the unit here would leave that product selling the wrong amount off the shelf, "
                "and a rename would be undone the next time the product is saved.");
    }
    view.unitLock = stockUnitLock(item, opened.summary, opened.products, read.acrossSites);
    view.unitHelp = stockUnitHelp(view.unitLock, item.baseUnit);
    view.unitShape =
        QStringList{dbName(item.baseUnit), item.displayUnit ? QString::number(int(*item.displayUnit)) : QString(),
                    view.unitLock ? QString::number(int(*view.unitLock)) : QString()}
            .join(QLatin1Char('|'));
    if (sized) {
        view.costOwner = StockDetailOwner{sized->id, sized->name};
        view.ownedCost = given.typedCost ? CurrencyFormatter().format(*given.typedCost) : QStringLiteral("Not set yet");
        view.ownedCostHelp =
            QStringLiteral("Set in ") + sized->name + QStringLiteral("'s Sizes and colours, beside its price.");
    }

    view.batches = stockBatchLooks(draft.batches, item, StockSummary::heldOf(opened.summary), context.today);

    const QList<Supplier> addable = addableSuppliers(read.suppliers, draft.supplierItems);
    view.suppliersShown = !draft.supplierItems.isEmpty() || !addable.isEmpty();
    view.suppliersTitled = !draft.supplierItems.isEmpty();
    for (const SupplierItem& entry : draft.supplierItems) {
        StockSupplierLook look{.id = entry.supplierId,
                               .name = QStringLiteral("A supplier"),
                               .packName = entry.packName.value_or(QString())};
        for (const Supplier& supplier : read.suppliers)
            if (supplier.id == look.id)
                look.name = supplier.name;
        view.suppliers.append(std::move(look));
    }
    for (const Supplier& supplier : addable)
        view.addable.append({supplier.id, supplier.name});

    for (const WhereUsed& use : CostWhatIfService::whereUsed(given.id, opened.products))
        view.uses.append(
            {.productId = use.product.id,
             .title = use.option ? use.product.name + QStringLiteral(" - ") + use.option->name : use.product.name,
             .amount = Units::format(given.baseUnit, use.qtyBase, given.displayUnit)});
    view.whatIf = QStringLiteral("Cost goes to $__ per ") + label(given.baseUnit);
    return view;
}

}  // namespace brelvo
