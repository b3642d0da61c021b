/*
 * Builds the preview of one layby from two separate sources: a paper of widgets that laybyPaper()
 * draws for the screen, and the layby printer service, which makes the capture and does the
 * printing. makeLaybyPreviewScreen() hands both to a CapturedDocumentScreen as callbacks, and
 * showLaybyPrintPreview() puts that screen on a page and waits for it to close. The callbacks own
 * copies of the layby but hold the container and the service by reference, so those two have to
 * outlive the screen. A change to the printed layout does not reach laybyPaper(), and the other
 * way round.
 */
#include "features/print/ui/previews/layby_preview_screen.h"

#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "features/print/services/documents/layby_printer_service.h"

#include <QPushButton>
#include <QTimeZone>

namespace brelvo {

// The paper is returned without a parent, so whoever takes it has to own it. `zone` decides which
// day is shown: 20:00 UTC on 1 March reads as 2 March in a zone ten hours ahead.
OnScreenPaper* laybyPaper(const Layby& layby, const std::optional<QString>& siteName, const QTimeZone& zone)
{
    using Look = OnScreenPaper::Look;
    auto* paper = new OnScreenPaper;
    paper->setObjectName(QStringLiteral("layby-paper"));
    if (siteName)
        paper->text(siteName->toUpper(), Look{.role = TextRole::titleMedium, .weight = QFont::Bold});
    paper->rule(2);
    paper->text(QStringLiteral("LAYBY RECEIPT"), Look{.role = TextRole::titleLarge, .weight = QFont::Bold, .spacing = 2});
    paper->rule(2);
    const Look plain{};
    const Look bold{.weight = QFont::Bold};
    paper->row(QStringLiteral("Ref:"), plain, Layby::referenceFor(layby.id), plain);
    paper->row(QStringLiteral("Customer:"), plain, layby.customerName, plain);
    paper->row(QStringLiteral("Date:"), plain, OnScreenPaper::dayMonthYear(layby.createdAt, zone), plain);
    paper->rule(1);
    paper->text(QStringLiteral("Items"), Look{.role = TextRole::labelMedium, .weight = QFont::Bold}, Qt::AlignLeft);
    // Each amount is worked out here, so 3 of an item priced 5 show as "3x" and 15. The total
    // below comes from the layby itself and is not a sum of these rows.
    for (const LaybyItem& item : layby.items)
        paper->row(QString::number(item.qty) + QStringLiteral("x ") + item.name, plain,
                   OnScreenPaper::money(item.price * item.qty), plain);
    paper->rule(1);
    paper->row(QStringLiteral("TOTAL:"), bold, OnScreenPaper::money(layby.totalAmount), bold);
    // With nothing paid the deposit row is left out, while the balance row is drawn either way.
    if (layby.amountPaid > 0)
        paper->row(QStringLiteral("Deposit paid:"), plain, OnScreenPaper::money(layby.amountPaid), plain);
    paper->row(QStringLiteral("BALANCE DUE:"), bold, OnScreenPaper::money(layby.amountRemaining()),
               Look{.tone = TextTone::statusActionRequired, .weight = QFont::Bold});
    paper->rule(1);
    paper->text(QStringLiteral("Please keep this receipt."), Look{.role = TextRole::bodySmall});
    paper->text(QStringLiteral("Thank you for your business!"), Look{.role = TextRole::bodySmall, .italic = true});
    return paper;
}

CapturedDocumentScreen* makeLaybyPreviewScreen(ProviderContainer& container, Layby layby, std::function<void()> onDone,
                                               QWidget* parent)
{
    LaybyPrinterService& receipts = container.read(laybyPrinterServiceProvider);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("layby-preview-done"));
    done->setProperty("variant", QStringLiteral("barText"));
    done->setMinimumHeight(48);
    // The coroutine lambdas keep their captures in the closure, not in the coroutine's frame, so
    // the stored callbacks must stay alive while a task they started is running. Designated
    // initializers have to keep the order in which Inputs declares its members.
    CapturedDocumentScreen::Inputs inputs{
        .title = QStringLiteral("Layby Receipt"),
        .key = QStringLiteral("LaybyPrintPreviewScreen"),
        .capture = [&receipts, layby]() -> QCoro::Task<std::shared_ptr<CapturePrinter>> {
            co_return receipts.generateLaybyReceipt(layby);
        },
        // "sent" only once a printer took it; a failure says why.
        .print = [&receipts, layby]() -> QCoro::Task<QString> {
            co_await receipts.printLaybyReceipt(layby);
            co_return QStringLiteral("Layby receipt sent to printer");
        },
        .pdfStem = QStringLiteral("brelvo_layby"),
        .email = [&container]() -> QCoro::Task<CapturedEmail> {
            const QString store = capturedStoreName(container);
            co_return CapturedEmail{
                .subject = QStringLiteral("Layby Confirmation from ") + store,
                .message = QStringLiteral("Thank you for creating a layby with us. Your layby details are below."),
                .what = QStringLiteral("Receipt"),
                .store = store,
                .sending = QStringLiteral("Sending layby receipt...")};
        },
        .offersPdf = false,
        .barActions = {done},
        .paper = [&container, layby] {
            // Site and time zone are read when the paper is drawn, not when the screen is built.
            // Without a loaded site the paper starts at its first rule, with no shop name.
            const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
            return laybyPaper(layby, site ? std::optional(site->name) : std::nullopt,
                              container.read(clockProvider).timeZone());
        },
        .sheetWidth = 320};
    // The screen is made before Done is connected because it is the context of that connection,
    // which ends with it. An empty `onDone`, the default, leaves the button without effect.
    auto* screen = new CapturedDocumentScreen(container, std::move(inputs), parent);
    QObject::connect(done, &QPushButton::clicked, screen, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
    return screen;
}

QCoro::Task<void> showLaybyPrintPreview(QWidget* context, ProviderContainer& container, Layby layby)
{
    // The page supplies `onDone`, which is what ties the Done button to closing it. The layby is
    // copied into the screen because captures are const in a lambda that is not mutable.
    co_await showCapturedPage(context, QStringLiteral("laybyPreview"),
                              [&container, layby = std::move(layby)](std::function<void()> onDone) -> QWidget* {
                                  return makeLaybyPreviewScreen(container, layby, std::move(onDone));
                              });
}

}  // namespace brelvo
