/*
 * Builds the on-screen layby receipt by filling in a CapturedDocumentScreen, and shows it as a
 * page a coroutine can wait on. The screen gets callbacks for capturing, printing and emailing, so
 * that work happens when they are called and not while the screen is built. Done only calls
 * onDone, which showLaybyPrintPreview takes from the page that hosts the screen.
 */
#include "features/print/ui/layby_preview_screen.h"

#include "features/print/services/layby_printer_service.h"

#include <QPushButton>

namespace brelvo {

CapturedDocumentScreen* makeLaybyPreviewScreen(ProviderContainer& container, Layby layby, std::function<void()> onDone,
                                               QWidget* parent)
{
    // The callbacks below keep a reference to this service, so it must outlive the screen.
    LaybyPrinterService& receipts = container.read(laybyPrinterServiceProvider);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("layby-preview-done"));
    done->setProperty("variant", QStringLiteral("barText"));
    done->setMinimumHeight(48);
    CapturedDocumentScreen::Inputs inputs{
        .title = QStringLiteral("Layby Receipt"),
        .key = QStringLiteral("LaybyPrintPreviewScreen"),
        .capture = [&receipts, layby]() -> QCoro::Task<std::shared_ptr<CapturePrinter>> {
            co_return receipts.generateLaybyReceipt(layby);
        },
        // "sent" only once a printer took it; a failure says why.
        .print = [&receipts, layby]() -> QCoro::Task<QString> {
            // A lambda's captures live in the lambda object, not in the coroutine frame, so that
            // object must last until printing finishes.
            co_await receipts.printLaybyReceipt(layby);
            co_return QStringLiteral("Layby receipt sent to printer");
        },
        .pdfStem = QStringLiteral("brelvo_layby"),
        .email = [&container]() -> QCoro::Task<CapturedEmail> {
            // Read when the callback runs, so the subject and the store field carry the same,
            // current name.
            const QString store = capturedStoreName(container);
            co_return CapturedEmail{
                .subject = QStringLiteral("Layby Confirmation from ") + store,
                .message = QStringLiteral("Thank you for creating a layby with us. Your layby details are below."),
                .what = QStringLiteral("Receipt"),
                .store = store,
                .sending = QStringLiteral("Sending layby receipt...")};
        },
        .offersPdf = false,
        .barActions = {done}};
    auto* screen = new CapturedDocumentScreen(container, std::move(inputs), parent);
    // The screen is the connection's context, so the connection ends with it. With an empty
    // onDone, the default, a click does nothing here.
    QObject::connect(done, &QPushButton::clicked, screen, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
    return screen;
}

QCoro::Task<void> showLaybyPrintPreview(QWidget* context, ProviderContainer& container, Layby layby)
{
    co_await showCapturedPage(context, QStringLiteral("laybyPreview"),
                              [&container, layby = std::move(layby)](std::function<void()> onDone) -> QWidget* {
                                  // Passes a copy of the captured layby, so the lambda still holds
                                  // it if it is called again.
                                  return makeLaybyPreviewScreen(container, layby, std::move(onDone));
                              });
}

}  // namespace brelvo
