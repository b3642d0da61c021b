#pragma once

// What the margins screen's "What if" page shows, from the ingredients read, the one chosen, the
// new cost typed and the rows worked out for it: the note while the ingredients are read, the
// cost line of the chosen one, the spinner while its basis is read, the note or the rows, and
// "Update all prices".

#include "core/stock_money.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/services/costing/product_cost_service.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct MarginWhatIfFacts {
    bool itemsRead = false;  // the stock items have a value
    bool itemsFailed = false;
    std::optional<StockItem> item;         // the ingredient chosen
    std::optional<double> newUnitCost;     // without tax; none until a cost is typed
    bool shown = false;                    // the page is the one shown
    bool waiting = false;                  // the cost typed waits for its basis
    std::optional<QList<WhatIfRow>> rows;  // worked out for the cost typed
    StockMoney money;                      // the site's
};

struct MarginWhatIfView {
    bool formShown = false;
    QString itemsNote;  // "Could not load ingredients" in place of the form
    bool costShown = false;
    QString costLabel;   // "Cost goes to, per g"
    QString costSuffix;  // "excl. GST"
    bool applyEnabled = false;
    bool spinnerShown = false;
    std::optional<QString> note;  // "Enter a new cost.", "No products use this ingredient."
    bool resultsShown = false;
    bool updateAllShown = false;
    QString updateAllText;  // "Update 1 price", "Update all 3 prices"

    bool operator==(const MarginWhatIfView&) const = default;
};

inline MarginWhatIfView marginWhatIfViewOf(const MarginWhatIfFacts& facts)
{
    MarginWhatIfView view;
    view.formShown = facts.itemsRead;
    if (!facts.itemsRead) {
        view.itemsNote = facts.itemsFailed ? QStringLiteral("Could not load ingredients") : QString();
        return view;
    }
    if (!facts.item)
        return view;
    view.costShown = true;
    view.costLabel = QStringLiteral("Cost goes to, per ") + label(facts.item->baseUnit);
    view.costSuffix = facts.money.forItem(facts.item->taxRate).suffix();
    view.applyEnabled = facts.newUnitCost.has_value();
    if (!facts.shown)
        return view;
    if (!facts.newUnitCost) {
        view.note = QStringLiteral("Enter a new cost.");
        return view;
    }
    if (facts.waiting || !facts.rows) {
        view.spinnerShown = true;
        return view;
    }
    if (facts.rows->isEmpty()) {
        view.note = QStringLiteral("No products use this ingredient.");
        return view;
    }
    int withPrice = 0;
    for (const WhatIfRow& row : *facts.rows)
        withPrice += row.priceToKeepMargin.has_value();
    view.resultsShown = true;
    view.updateAllShown = withPrice > 0;
    view.updateAllText =
        withPrice == 1 ? QStringLiteral("Update 1 price") : QStringLiteral("Update all %1 prices").arg(withPrice);
    return view;
}

}  // namespace brelvo
