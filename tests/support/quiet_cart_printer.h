/*
 * Completes every printing and cash-drawer call it overrides at once without touching its
 * arguments, so code awaiting a print goes on as after a finished one, and a derived double
 * overrides just the calls it wants to watch.
 */
#pragma once

// A printing service that prints nothing: the base of the doubles that record or fake what the
// screens print.

#include "features/pos/services/cart_printer_service/cart_printer_service.h"

namespace brelvo::test {

class QuietCartPrinter : public CartPrinterService {
public:
    // The lone co_return is what makes the body a coroutine; with an empty body no Task would be
    // returned, which is undefined behaviour.
    QCoro::Task<void> printDocket(Cart, bool, DocketPrint) override { co_return; }
    QCoro::Task<void> printReceipt(Cart, bool, QList<Voucher>, std::optional<Layby>,
                                   std::optional<LaybyTransaction>) override
    {
        co_return;
    }
    QCoro::Task<void> openCashDrawer() override { co_return; }
    QCoro::Task<void> printDocketToPrinter(PrintSurface&, std::optional<PrintTemplate>, Cart, QList<CartItem>,
                                           std::optional<QString>, QList<CartItem>, bool) override
    {
        co_return;
    }
    QCoro::Task<void> printReceiptToPrinter(PrintSurface&, std::optional<PrintTemplate>, Cart, QList<CartItem>,
                                            QList<Voucher>, std::optional<Layby>,
                                            std::optional<LaybyTransaction>) override
    {
        co_return;
    }
};

}  // namespace brelvo::test
