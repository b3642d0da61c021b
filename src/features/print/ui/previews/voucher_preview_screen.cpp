/*
 * Shows one gift voucher as a paper drawn from widgets, while the capture and the printing come
 * from the voucher printer service. makeVoucherPreviewScreen() joins the two in a
 * CapturedDocumentScreen and adds Copy and Done to its bar; showVoucherPrintPreview() opens it as
 * a page and waits. The voucher is copied into the callbacks, so an open preview keeps the values
 * it was opened with. The container and the service are held by reference and must outlive the
 * screen.
 */
#include "features/print/ui/previews/voucher_preview_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/qr_on_white.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "features/print/services/documents/voucher_printer_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>

namespace brelvo {

// Returns a paper without a parent, for the caller to own. The optional parts are shop name, note,
// remaining value, expiry and customer; each is skipped when absent, so the paper's length varies.
OnScreenPaper* voucherPaper(const Voucher& voucher, const std::optional<QString>& siteName, const QTimeZone& zone)
{
    using Look = OnScreenPaper::Look;
    auto* paper = new OnScreenPaper;
    paper->setObjectName(QStringLiteral("voucher-paper"));
    if (siteName)
        paper->text(siteName->toUpper(), Look{.role = TextRole::titleMedium, .weight = QFont::Bold});
    paper->rule(2);
    paper->text(QStringLiteral("GIFT VOUCHER"), Look{.role = TextRole::headlineSmall, .weight = QFont::Bold, .spacing = 2});
    paper->rule(2);
    paper->text(voucher.code, Look{.role = TextRole::titleMedium, .weight = QFont::Bold, .spacing = 2});
    paper->space(4);
    // The QR code holds the voucher code alone, the same text as printed above it, so a scan and
    // typing by hand give the same string.
    paper->add(new QrOnWhite(voucher.code, 200));
    paper->rule(2);
    // Trimming serves only the test: a note of blanks is left out, but one with text is shown with
    // its spaces as they are.
    if (voucher.note && !voucher.note->trimmed().isEmpty())
        paper->text(*voucher.note, Look{.role = TextRole::bodyLarge, .italic = true});
    paper->row(QStringLiteral("VALUE: "), Look{.role = TextRole::titleMedium, .weight = QFont::Bold},
               OnScreenPaper::money(voucher.originalValue),
               Look{.role = TextRole::titleLarge, .tone = TextTone::statusPass, .weight = QFont::Bold}, true);
    // A voucher of 50 with 20 left shows both amounts. One that is still at 50 shows only its
    // value, as a second row would repeat it.
    if (voucher.currentValue < voucher.originalValue)
        paper->row(QStringLiteral("REMAINING: "), Look{}, OnScreenPaper::money(voucher.currentValue),
                   Look{.role = TextRole::titleMedium, .weight = QFont::Bold}, true);
    const Look muted{.tone = TextTone::muted};
    if (voucher.expiresAt)
        paper->text(QStringLiteral("Expires: ") + OnScreenPaper::dayMonthYear(*voucher.expiresAt, zone), muted);
    if (voucher.customerName && !voucher.customerName->isEmpty())
        paper->text(QStringLiteral("Issued to: ") + *voucher.customerName, muted);
    paper->text(QStringLiteral("Issued: ") + OnScreenPaper::dayMonthYear(voucher.issuedAt, zone), muted);
    paper->rule(1);
    const Look small{.role = TextRole::bodySmall};
    paper->text(QStringLiteral("Present this voucher to redeem in-store"), small);
    paper->text(QStringLiteral("or scan the QR code above"), small);
    paper->text(QStringLiteral("Thank you for your business!"), Look{.role = TextRole::bodySmall, .italic = true});
    return paper;
}

CapturedDocumentScreen* makeVoucherPreviewScreen(ProviderContainer& container, Voucher voucher,
                                                 std::function<void()> onDone, QWidget* parent)
{
    // The capture and print callbacks share this one reference, taken when the screen is built.
    VoucherPrinterService& slips = container.read(voucherPrinterServiceProvider);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("voucher-preview-copy"));
    copy->setIcon(posIcon(PosIcon::copy, TextTone::barInk));
    copy->setToolTip(QStringLiteral("Copy code"));
    copy->setMinimumSize(48, 48);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("voucher-preview-done"));
    done->setProperty("variant", QStringLiteral("barText"));
    done->setMinimumHeight(48);
    // As these lambdas are coroutines, their captures stay in the closure, and the stored
    // callbacks have to live until the tasks they start are done.
    CapturedDocumentScreen::Inputs inputs{
        .title = QStringLiteral("Voucher Preview"),
        .key = QStringLiteral("VoucherPrintPreviewScreen"),
        .capture = [&slips, voucher]() -> QCoro::Task<std::shared_ptr<CapturePrinter>> {
            co_return slips.generateVoucherReceipt(voucher);
        },
        .print = [&slips, voucher]() -> QCoro::Task<QString> {
            // The text below is reached only if printing returns normally; an exception leaves the
            // callback and carries its reason to the screen.
            co_await slips.printVoucher(voucher);
            co_return QStringLiteral("Voucher sent to printer");
        },
        .pdfStem = QStringLiteral("brelvo_voucher"),
        .email = [&container]() -> QCoro::Task<CapturedEmail> {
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
        .barActions = {copy, done},
        .paper = [&container, voucher] {
            // Read on each drawing of the paper, so the shop name and the time zone are those of
            // that moment. With no loaded site the name is left out.
            const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
            return voucherPaper(voucher, site ? std::optional(site->name) : std::nullopt,
                                container.read(clockProvider).timeZone());
        },
        .sheetWidth = 320};
    auto* screen = new CapturedDocumentScreen(container, std::move(inputs), parent);
    // Naming the screen as context ends the connection with it, so the raw pointer is not used
    // after its deletion. The code is a copy, since the voucher parameter is gone once this
    // function returns.
    QObject::connect(copy, &QToolButton::clicked, screen, [screen, &container, code = voucher.code] {
        QGuiApplication::clipboard()->setText(code);
        SnackBar::showOn(screen, QStringLiteral("Voucher code copied"))->lastFor(std::chrono::seconds(2), container.read(clockProvider));
    });
    // Connected to the screen like the copy button; with an empty `onDone` a press does nothing.
    QObject::connect(done, &QPushButton::clicked, screen, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
    return screen;
}

QCoro::Task<void> showVoucherPrintPreview(QWidget* context, ProviderContainer& container, Voucher voucher)
{
    // The page's own closing function arrives as `onDone` and ends up behind the Done button. The
    // voucher is copied into the screen, as the lambda's captures are const.
    co_await showCapturedPage(context, QStringLiteral("voucherPreview"),
                              [&container, voucher = std::move(voucher)](std::function<void()> onDone) -> QWidget* {
                                  return makeVoucherPreviewScreen(container, voucher, std::move(onDone));
                              });
}

}  // namespace brelvo
