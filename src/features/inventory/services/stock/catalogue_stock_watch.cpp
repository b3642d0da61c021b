/*
 * Feeds one catalogue row its stock figures by joining two provider reads, the product's summary
 * and its stock item. Each change of either ends in tell, which builds the figures afresh and
 * calls shown only when they differ from the last ones told. The state and both subscriptions live
 * in one shared object, handed to the caller as the watch.
 */
#include "features/inventory/services/stock/catalogue_stock_watch.h"

#include "features/inventory/services/stock/stock_providers.h"

namespace brelvo {

namespace {

// One row's reads: the summary always, the stock item only once the summary exists, so a
// product without stock reads no item.
struct CatalogueStockReads {
    ProviderContainer& container;
    QString productId;
    std::function<void(const std::optional<CatalogueStockFigures>&)> shown;
    ProviderSubscription summaryWatch;
    ProviderSubscription itemWatch;
    std::optional<StockSummary> summary;
    std::optional<CatalogueStockFigures> last;
    // Tells "nothing told yet" from "told that there are no figures"; last is empty in both cases.
    bool told = false;

    void tell()
    {
        std::optional<CatalogueStockFigures> figures;
        if (summary && itemWatch.isActive()) {
            const std::optional<StockItem>* item = container.read(stockItemFutureProvider(productId)).latestValue();
            if (item && *item)
                figures = CatalogueStockFigures{Units::format((*item)->baseUnit, summary->held(), (*item)->displayUnit),
                                                summary->held(), summary->vel7};
        }
        if (told && figures == last)
            return;
        // Recorded before the callback runs, so a tell set off from within shown compares against
        // the new figures.
        told = true;
        last = figures;
        shown(figures);
    }

    void summaryChanged(const AsyncValue<std::optional<StockSummary>>& value)
    {
        const std::optional<StockSummary>* read = value.latestValue();
        // A summary still loading with no earlier value counts as no summary, which also drops the
        // item watch below.
        summary = read ? *read : std::nullopt;
        if (summary && !itemWatch.isActive())
            itemWatch = container.listen(stockItemFutureProvider(productId),
                                         [this](const AsyncValue<std::optional<StockItem>>&) { tell(); });
        else if (!summary)
            itemWatch = {};
        tell();
    }
};

}  // namespace

CatalogueStockWatch watchCatalogueStock(ProviderContainer& container, QString productId,
                                        std::function<void(const std::optional<CatalogueStockFigures>&)> shown)
{
    // The object reaches its final address before any listener is made, since the listeners keep a
    // plain pointer to it.
    auto reads = std::make_shared<CatalogueStockReads>(
        CatalogueStockReads{container, std::move(productId), std::move(shown), {}, {}, {}, {}, false});
    // A shared pointer captured by the callback would let the state keep itself alive after the
    // caller has dropped the watch.
    CatalogueStockReads* held = reads.get();
    reads->summaryWatch = container.listen(stockSummaryFutureProvider(held->productId),
                                           [held](const AsyncValue<std::optional<StockSummary>>& value) {
                                               held->summaryChanged(value);
                                           });
    // Handles the value present now, so shown has run at least once by the time the watch is
    // returned, if only with no figures.
    held->summaryChanged(container.read(stockSummaryFutureProvider(held->productId)));
    return reads;
}

}  // namespace brelvo
