#pragma once

// The printing service of the app: dockets and receipts on the network printers the print setup
// routes to this device's register, opened one at a time over ESC/POS, and the cash drawer on
// the first receipt printer.

#include "base/async/cancellation_token.h"
#include "base/async/serial_queue.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"

#include <QHash>

#include <chrono>
#include <functional>
#include <memory>

namespace brelvo {

// The card terminal's customer receipt in a payment's stored terminal data, ready to print. Only
// the terminals' drivers read that data, so the payments module gives it; without it a receipt
// prints no terminal text.
using TerminalReceiptText = std::function<QString(const QString& apiData)>;
inline const Provider<TerminalReceiptText> terminalReceiptTextProvider{[](Ref&) { return TerminalReceiptText(); }};

class NetworkCartPrinterService : public CartPrinterService,
                                  public std::enable_shared_from_this<NetworkCartPrinterService> {
public:
    static constexpr std::chrono::milliseconds beforeDocketConnect{150};
    static constexpr std::chrono::milliseconds beforeDisconnect{500};
    static constexpr std::chrono::milliseconds afterDrawerPulse{300};
    // How long a docket waits for the product list and the staff record.
    static constexpr std::chrono::milliseconds lookupLimit{1000};

    explicit NetworkCartPrinterService(ProviderContainer& container);

    QCoro::Task<void> printDocket(Cart cart, bool autoOnly = false, DocketPrint what = DocketPrint::changes) override;
    QCoro::Task<void> printReceipt(Cart cart, bool autoOnly = false, QList<Voucher> issuedVouchers = {},
                                   std::optional<Layby> layby = std::nullopt,
                                   std::optional<LaybyTransaction> laybyTransaction = std::nullopt) override;
    QCoro::Task<void> openCashDrawer() override;
    QCoro::Task<void> printDocketToPrinter(PrintSurface& surface, std::optional<PrintTemplate> printTemplate, Cart cart,
                                           QList<CartItem> items, std::optional<QString> heading,
                                           QList<CartItem> cancelItems = {}, bool copy = false) override;
    QCoro::Task<void> printReceiptToPrinter(PrintSurface& surface, std::optional<PrintTemplate> printTemplate,
                                            Cart cart, QList<CartItem> items, QList<Voucher> issuedVouchers = {},
                                            std::optional<Layby> layby = std::nullopt,
                                            std::optional<LaybyTransaction> laybyTransaction = std::nullopt) override;

private:
    // The docket prints of one cart, one at a time: an automatic docket and a Send started
    // together must not both send the same lines. Kept while prints of the cart are pending.
    struct CartDockets {
        SerialQueue queue;
        int pending = 0;
        // The kitchen copy the last print of this cart recorded; newer than the copy a print
        // that waited behind it was handed.
        std::optional<QList<CartItem>> recorded;
    };

    QCoro::Task<void> printDocketInTurn(Cart cart, bool autoOnly, DocketPrint what, CartDockets& dockets);
    QCoro::Task<QHash<QString, Course>> productCoursesNow();
    QCoro::Task<std::optional<QString>> whoIsPrinting();

    ProviderContainer& m_container;
    // The app's task scope's: a print kept alive past the container (by its caller's task) stops
    // at its next step instead of reaching the container, its clock or its audit trail.
    CancellationToken m_app;
    QHash<QString, std::shared_ptr<CartDockets>> m_dockets;
};

}  // namespace brelvo
