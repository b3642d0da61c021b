/*
 * Fits a gift voucher into the general captured-document page by supplying functions that draw the
 * slip, print it and describe its email. The factory makes the two bar buttons, hands them over
 * with those functions, and connects them once the screen exists. The full-window variant wraps
 * the same factory and passes in the function that closes the page.
 */
#include "features/print/ui/voucher_preview_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/snack_bar.h"
#include "features/print/services/voucher_printer_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace brelvo {

CapturedDocumentScreen* makeVoucherPreviewScreen(ProviderContainer& container, Voucher voucher,
                                                 std::function<void()> onDone, QWidget* parent)
{
    // The drawing and printing functions keep this reference, so the service must outlive the
    // screen.
    VoucherPrinterService& slips = container.read(voucherPrinterServiceProvider);
    // Both buttons start without a parent and reach the screen through `barActions`.
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("voucher-preview-copy"));
    copy->setIcon(posIcon(PosIcon::copy, TextTone::barInk));
    copy->setToolTip(QStringLiteral("Copy code"));
    copy->setMinimumSize(48, 48);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("voucher-preview-done"));
    done->setProperty("variant", QStringLiteral("barText"));
    done->setMinimumHeight(48);
    // These lambdas are coroutines, whose captures live in the function object and not in the
    // coroutine's frame; the screen must keep the object while a call is running.
    CapturedDocumentScreen::Inputs inputs{
        .title = QStringLiteral("Voucher Preview"),
        .key = QStringLiteral("VoucherPrintPreviewScreen"),
        .capture = [&slips, voucher]() -> QCoro::Task<std::shared_ptr<CapturePrinter>> {
            co_return slips.generateVoucherReceipt(voucher);
        },
        .print = [&slips, voucher]() -> QCoro::Task<QString> {
            // The message is returned after the print has completed. A failure leaves as an
            // exception instead, and `printFailureLead` supplies the words to put before it.
            co_await slips.printVoucher(voucher);
            co_return QStringLiteral("Voucher sent to printer");
        },
        .pdfStem = QStringLiteral("brelvo_voucher"),
        .email = [&container]() -> QCoro::Task<CapturedEmail> {
            // Read when an email is prepared, not when the page opens, and used for both the
            // subject and the store field.
            const QString store = capturedStoreName(container);
            co_return CapturedEmail{
                .subject = QStringLiteral("Your Gift Voucher from ") + store,
                .message = QStringLiteral("Thank you for your purchase. Your gift voucher details are below."),
                .what = QStringLiteral("Voucher"),
                .store = store,
                .sending = QStringLiteral("Sending voucher email...")};
        },
        .offersPdf = false,
        .printFailureLead = QStringLiteral("Print failed: "),
        .barActions = {copy, done}};
    auto* screen = new CapturedDocumentScreen(container, std::move(inputs), parent);
    // The screen is the connection's context object, so the handler is dropped along with the
    // screen. The code is copied because `voucher` does not outlive this call.
    QObject::connect(copy, &QToolButton::clicked, screen, [screen, &container, code = voucher.code] {
        QGuiApplication::clipboard()->setText(code);
        SnackBar::showOn(screen, QStringLiteral("Voucher code copied"))->lastFor(std::chrono::seconds(2), container.read(clockProvider));
    });
    // `onDone` defaults to an empty function, and Done then does nothing.
    QObject::connect(done, &QPushButton::clicked, screen, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
    return screen;
}

QCoro::Task<void> showVoucherPrintPreview(QWidget* context, ProviderContainer& container, Voucher voucher)
{
    co_await showCapturedPage(context, QStringLiteral("voucherPreview"),
                              [&container, voucher = std::move(voucher)](std::function<void()> onDone) -> QWidget* {
                                  // The voucher is copied into the screen here, since the captured
                                  // one is read-only in this lambda; `onDone` comes from the page
                                  // host.
                                  return makeVoucherPreviewScreen(container, voucher, std::move(onDone));
                              });
}

}  // namespace brelvo
