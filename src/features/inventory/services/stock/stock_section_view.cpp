/*
 * Turns the facts gathered about a product's stock into the texts and states to show, without
 * reading anything itself. `stockSectionViewOf` starts from a view in the loading stage and fills
 * it step by step; an early return leaves the remaining fields at their defaults.
 */
#include "features/inventory/services/stock/stock_section_view.h"

#include <algorithm>

namespace brelvo {

QString daysLeftText(const std::optional<StockSummary>& summary)
{
    if (!summary)
        return QStringLiteral("\u2014");
    const double perDay = summary->vel7.value_or(0) / 7;
    // Written as a negation so that NaN ends here too, along with zero and negative sales.
    if (!(perDay > 0))
        return QStringLiteral("\u2014");
    // With 14 sold in the week and 10 held, 10 / 2 gives "5.0 days"; a negative holding counts as
    // 0.
    const double days = std::min(90.0, std::max(summary->held(), 0.0) / perDay);
    return QString::number(days, 'f', 1) + QStringLiteral(" days");
}

StockSectionView stockSectionViewOf(const StockSectionFacts& facts)
{
    StockSectionView view;
    // Set before the early returns, so the tracking state shows even while loading or after a
    // failure.
    view.tracked = facts.item && facts.siteId && facts.item->trackedAt(*facts.siteId);
    view.summaryText = view.tracked ? QStringLiteral("Tracked") : QStringLiteral("Not tracked");
    if (facts.loadError) {
        view.stage = StockSectionStage::failed;
        view.failure = *facts.loadError;
        return view;
    }
    if (!facts.loaded)
        return view;
    view.stage = StockSectionStage::ready;
    view.switchEnabled = !facts.readOnly && !facts.busy && facts.siteId.has_value();
    const std::optional<StockSummary>* summary = facts.summary.valueOrNull();
    // A value left over during a reload or after an error does not count as ready.
    const bool ready = summary && !facts.summary.isLoading() && !facts.summary.hasError();
    const std::optional<StockSummary> figures = ready ? *summary : std::nullopt;
    if (facts.hasSizes) {
        view.onHand = OnHandShows::perSize;
        view.onHandText = QStringLiteral("Kept per size");
        view.onHandHint = QStringLiteral("Count each size in a stocktake");
    } else if (!ready) {
        view.onHand = OnHandShows::reading;
        view.onHandText = QStringLiteral("\u2026");
    } else if ((figures && figures->lastMoveAt) || facts.readOnly) {
        // Read-only viewers land here even without movements, so `opening` is left to those who
        // can edit.
        view.onHand = OnHandShows::figure;
        view.onHandText = figures && facts.item
                              ? Units::format(facts.item->baseUnit, figures->held(), facts.item->displayUnit)
                              : QStringLiteral("\u2014");
        view.onHandHint = QStringLiteral("Adjust it from Stock");
    } else {
        view.onHand = OnHandShows::opening;
    }
    view.daysLeft = ready ? daysLeftText(figures) : QStringLiteral("\u2014");
    return view;
}

}  // namespace brelvo
