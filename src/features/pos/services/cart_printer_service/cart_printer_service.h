#pragma once

// Puts a cart on paper: the kitchen docket and the receipt on the printers the print setup routes
// to this device's register, and the cash drawer on its receipt printer.

#include "base/di/provider.h"
#include "features/customers/model/layby.h"
#include "features/customers/model/voucher.h"
#include "features/pos/model/cart.h"
#include "features/print/model/print_surface.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace brelvo {

// What a docket print covers: the changes since the last docket (recorded as sent), a copy of
// the kitchen copy, or every docket line.
enum class DocketPrint { changes, copy, whole };

class CartPrinterService {
public:
    virtual ~CartPrinterService() = default;

    // `autoOnly`: only the targets that print by themselves once paid. Fails with
    // "Print failed with: " and one entry per failed printer, after trying every one.
    virtual QCoro::Task<void> printDocket(Cart cart, bool autoOnly = false, DocketPrint what = DocketPrint::changes) = 0;
    // Stops at the first printer that fails, with "Print failed with: " and the reason.
    virtual QCoro::Task<void> printReceipt(Cart cart, bool autoOnly = false, QList<Voucher> issuedVouchers = {},
                                           std::optional<Layby> layby = std::nullopt,
                                           std::optional<LaybyTransaction> laybyTransaction = std::nullopt) = 0;
    // Never fails.
    virtual QCoro::Task<void> openCashDrawer() = 0;

    // One docket or receipt on any surface (a connected printer, a capture for a preview); they
    // neither connect nor disconnect. `printTemplate` is the job's, none for defaults.
    virtual QCoro::Task<void> printDocketToPrinter(PrintSurface& surface, std::optional<PrintTemplate> printTemplate,
                                                   Cart cart, QList<CartItem> items, std::optional<QString> heading,
                                                   QList<CartItem> cancelItems = {}, bool copy = false) = 0;
    virtual QCoro::Task<void>
    printReceiptToPrinter(PrintSurface& surface, std::optional<PrintTemplate> printTemplate, Cart cart,
                          QList<CartItem> items, QList<Voucher> issuedVouchers = {},
                          std::optional<Layby> layby = std::nullopt,
                          std::optional<LaybyTransaction> laybyTransaction = std::nullopt) = 0;
};

// A failed print as staff read it: always beginning "Print failed with: ".
QString printFailureText(std::exception_ptr failure);

// The network printing service; lives as long as the container and is built again for a new site.
extern const Provider<CartPrinterService> cartPrinterServiceProvider;

}  // namespace brelvo
