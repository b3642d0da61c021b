#pragma once

// Turns the lines read from a supplier's invoice into delivery lines of the shop's stock items,
// in each item's base unit and the delivery's price basis. Conservative: an item only on a
// unique supplier code, a barcode, an exact name or a clearly best name among the supplier's
// items; a quantity only through a known pack or unit. Where it cannot, it says why.

#include "core/tax_rates.h"
#include "features/inventory/model/invoice_file.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/model/stock_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct InvoiceLineMatch {
    InvoiceLine line;
    std::optional<StockItem> item{};            // also when a problem follows
    std::optional<PurchaseLine> purchaseLine{};  // exactly when there is no problem
    std::optional<QString> problem{};
    bool sure = false;   // a delivery line was built and the reader was not unsure of the line

    bool operator==(const InvoiceLineMatch&) const = default;
};

// One match per invoice line, in the file's order.
QList<InvoiceLineMatch> matchInvoice(const InvoiceFile& invoice, bool taxInclusive, const QList<StockItem>& items,
                                     const TaxRates& rates, const std::optional<QString>& supplierId,
                                     RandomSource& random = RandomSource::secure());

}  // namespace brelvo
