#pragma once

// The gift voucher slip: a receipt-width paper voucher with its code as text and QR code, laid
// out once on a capture printer for the preview and the e-mail, and printed on the register's
// receipt printers.

#include "base/clock.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/customers/model/voucher.h"
#include "features/print/model/capture_printer.h"
#include "features/print/model/print_surface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class VoucherPrinterService {
public:
    // After each voucher of a list: its position (from 0), whether it printed, and why not.
    using Progress = std::function<void(int index, bool printed, std::optional<QString> failure)>;
    static constexpr int kNoteWidth = 32;
    static constexpr int kSettleMs = 500;

    VoucherPrinterService(ProviderContainer& container, const Clock& clock) : m_container(container), m_clock(clock) {}

    // Fails with "No site selected" while the current site is not loaded.
    std::shared_ptr<CapturePrinter> generateVoucherReceipt(const Voucher& voucher) const;
    // On every receipt printer of the register in turn: "No site selected", "No receipt printers
    // configured", or "Print failed with: " and the printer's reason (those before it printed).
    QCoro::Task<void> printVoucher(Voucher voucher);
    // One after another; stops at the first failure with "Failed to print voucher " + code +
    // ": " + the reason, the later ones left unprinted.
    QCoro::Task<void> printMultipleVouchers(QList<Voucher> vouchers, Progress onProgress);

    void drawSlip(PrintSurface& target, const QString& siteName, const Voucher& voucher) const;
    // Words joined by single blanks into lines of at most `width`; a longer word has a line alone.
    static QStringList wrapNote(const QString& note, int width = kNoteWidth);

private:
    QString siteName() const;

    ProviderContainer& m_container;
    const Clock& m_clock;
};

extern const Provider<VoucherPrinterService> voucherPrinterServiceProvider;

}  // namespace brelvo
