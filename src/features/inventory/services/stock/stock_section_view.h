#pragma once

// What a product's stock section shows, from what it has read: its item, whether it failed or
// is still loading, the tracking switch, and the stock figures (on hand, or the opening count of
// an item that never moved, and the days it lasts).

#include "base/di/async_value.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_summary.h"

#include <QString>

#include <optional>

namespace brelvo {

struct StockSectionFacts {
    std::optional<StockItem> item;
    bool loaded = false;
    std::optional<QString> loadError;  // as staff read it
    bool busy = false;
    bool readOnly = false;
    std::optional<QString> siteId;
    bool hasSizes = false;
    AsyncValue<std::optional<StockSummary>> summary = AsyncValue<std::optional<StockSummary>>::loading();
};

enum class StockSectionStage { failed, loading, ready };
// What the on-hand figure's place holds.
enum class OnHandShows { perSize, reading, figure, opening };

struct StockSectionView {
    StockSectionStage stage = StockSectionStage::loading;
    QString failure;  // "Couldn't read this product's stock." or what the failure says
    bool tracked = false;
    QString summaryText;  // "Tracked", "Not tracked"
    bool switchEnabled = false;
    OnHandShows onHand = OnHandShows::reading;
    QString onHandText;  // for `perSize`, `reading` and `figure`
    std::optional<QString> onHandHint;
    QString daysLeft;

    bool operator==(const StockSectionView&) const = default;
};

// "5.0 days": on hand over the daily sales of the last week, capped at 90; "—" without sales or
// without a summary.
QString daysLeftText(const std::optional<StockSummary>& summary);

StockSectionView stockSectionViewOf(const StockSectionFacts& facts);

}  // namespace brelvo
