#pragma once

// The customer's receipt and, with a GST number in its template, the tax invoice. Written on any
// print surface; the caller connects and disconnects the printer.

#include "features/customers/model/layby.h"
#include "features/customers/model/voucher.h"
#include "features/pos/model/cart.h"
#include "features/print/model/print_surface.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace brelvo {

// One receipt beside its cart.
struct ReceiptPage {
    QList<CartItem> items{};   // the lines this receipt job takes
    std::optional<PrintTemplate> printTemplate{};
    QList<Voucher> issuedVouchers{};
    std::optional<Layby> layby{};
    std::optional<LaybyTransaction> laybyTransaction{};
    QString siteName{};   // the title of a template without one
    // The card terminal's receipt text of a payment's terminal data ("{}" when it has none);
    // it may throw. None prints no terminal text.
    std::function<QString(const QString& apiData)> terminalReceipt{};
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// Throws FormatException, before anything is written, when the cart's time stamp is no date.
// Terminal data that cannot be read is logged and leaves only the terminal text out. Every line
// is fitted to the paper (`paper_fit.h`): texts wrap at words, amounts stay whole.
void writeReceipt(PrintSurface& surface, const Cart& cart, const ReceiptPage& page);

}  // namespace brelvo
