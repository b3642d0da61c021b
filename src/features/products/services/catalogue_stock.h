#pragma once

// The stock figures of a catalogue row. The inventory stands above the catalogue, so it fills
// this hook from its module (`watchCatalogueStockProvider`); unfilled, no row shows stock.

#include "base/di/provider.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// A product's stock at the current shop as its row shows it.
struct CatalogueStockFigures {
    QString onHandText;  // in the stock item's display unit
    double onHand = 0;   // base units
    std::optional<double> vel7;  // base units sold over the last 7 days

    bool operator==(const CatalogueStockFigures&) const = default;
};

// Held for as long as a row is built; dropping it ends the watch.
using CatalogueStockWatch = std::shared_ptr<void>;
// Watches the product's stock summary and, once it has one, its stock item: `shown` hears the
// figures now and on each change, none while either is missing.
using WatchCatalogueStock = std::function<CatalogueStockWatch(
    QString productId, std::function<void(const std::optional<CatalogueStockFigures>&)> shown)>;

inline const Provider<WatchCatalogueStock> watchCatalogueStockProvider{[](Ref&) {
    return WatchCatalogueStock(
        [](QString, std::function<void(const std::optional<CatalogueStockFigures>&)>) { return CatalogueStockWatch(); });
}};

}  // namespace brelvo
