// Goal: a 100-line receipt laid out on a capture printer in under 5 ms, since the print preview
// and the e-mailed receipt lay it out again on every open, and a till prints many a day.

#include "features/pos/services/cart_printer_service/receipt_layout.h"
#include "features/print/model/capture_printer.h"
#include "features/print/services/documents/receipt_logo.h"
#include "utils/image_helpers.h"

#include <QImage>

#include <benchmark/benchmark.h>

using namespace brelvo;

namespace {

Cart hundredLineSale()
{
    Cart cart;
    cart.id = QStringLiteral("20261213200533#bench001");
    cart.timestamp = QStringLiteral("2026-12-14T09:05:33.000+13:00");
    cart.discount = 10;
    for (int i = 0; i < 100; ++i) {
        CartItem line{.id = QStringLiteral("l%1").arg(i), .name = QStringLiteral("Seasonal vegetable frittata %1").arg(i),
                      .basePrice = 4.5 + i % 7, .quantity = 1 + i % 4,
                      .options = {CartItemOption{.name = QStringLiteral("Gluten free"), .price = 0.5},
                                  CartItemOption{.name = QStringLiteral("Side salad"), .price = 3}},
                      .adjustments = {CartItemAdjustment{QStringLiteral("Sunday"), 15}}};
        // Worked out from the line's own fields, so it comes after they are all set.
        line.price = line.totalPrice();
        cart.items.append(line);
    }
    CartPayment cash{.timestamp = QStringLiteral("2026-12-14T09:10:00.000+13:00"), .type = PaymentType::cash, .amount = 200};
    CartPayment card{.timestamp = QStringLiteral("2026-12-14T09:11:00.000+13:00"), .type = PaymentType::card, .amount = 300};
    card.apiData = QStringLiteral(R"({"src":"windcave","receipt":"APPROVED"})");
    cart.payments = {cash, card};
    return cart;
}

QString benchLogo()
{
    QImage picture(300, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    return ReceiptLogo::fromPicked(encodePng(picture)).value_or(QString());
}

}  // namespace

// The sale, the page and the logo are built once before the loop, so the time covers the printer's
// construction, the layout and the command count, but not the logo's encoding.
static void BM_HundredLineReceipt(benchmark::State& state)
{
    const Cart cart = hundredLineSale();
    ReceiptPage page;
    page.items = cart.items;
    page.printTemplate = PrintTemplate{.header = QStringLiteral("1 Queen St\nAuckland"), .footer = QStringLiteral("Thank you"),
                                       .gstNumber = QStringLiteral("123-456-789")};
    if (state.range(0))
        page.printTemplate->logo = benchLogo();
    page.siteName = QStringLiteral("Brelvo Cafe");
    // Returns the same text whatever it is passed, so the card's apiData is not parsed here.
    page.terminalReceipt = [](const QString&) { return QStringLiteral("APPROVED"); };
    // In December this zone is at +13:00, the offset written in the sale's timestamps.
    page.zone = QTimeZone("Pacific/Auckland");
    for (auto _ : state) {
        // A new printer each round, so commands from earlier rounds do not pile up in it.
        CapturePrinter printer(PrintPaper::mm80);
        writeReceipt(printer, cart, page);
        benchmark::DoNotOptimize(printer.commands().size());
    }
}
// Runs without the logo and then with it, reported in microseconds, so the 5 ms goal reads as
// 5000.
BENCHMARK(BM_HundredLineReceipt)->Arg(0)->Arg(1)->ArgName("logo")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
