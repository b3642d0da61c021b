/*
 * Lays out one cart by letting the till's cart printer write to a CapturePrinter, and shows the
 * result under a bar that switches between receipt and docket. redraw() is the centre: the
 * constructor, setPrintType() and changes in four watched providers lead to it, and it replaces
 * the widget held in m_shown. The actions do not use what is on screen: print() gives the cart to
 * the printer service, while savePdf() and email() start from a new receipt capture. They run as
 * tasks in m_tasks and carry its token, because the screen can be gone by the time a wait ends.
 */
#include "features/print/ui/previews/print_preview_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/dialog_page.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/print/services/documents/capture_printer_pdf_renderer.h"
#include "features/print/services/documents/captured_document_view.h"
#include "features/print/services/email/receipt_email_queue.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/ui/previews/capture_printer_preview.h"
#include "features/print/ui/previews/captured_document_screen.h"
#include "features/print/ui/previews/email_dialog.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace brelvo {

namespace {

// Gives PrintTarget::itemsFor() the category of a line; a line without one answers with an empty
// string.
QString previewCategoryOf(const CartItem& line)
{
    return line.categoryId.value_or(QString());
}

// The screen chooses by PrintType, while the print setup looks its targets up by PrintJobKind.
PrintJobKind previewKindOf(PrintType type)
{
    return type == PrintType::receipt ? PrintJobKind::receipt : PrintJobKind::docket;
}

// The engine's own writer, on a capture instead of a printer.
QCoro::Task<void> writePreviewCapture(CartPrinterService& printer, CapturePrinter& surface, PrintType type, Cart cart,
                                      PrintPreviewCapture capture)
{
    // The lines travel beside the cart, so a docket can carry two of five lines while the cart
    // stays whole. Only the docket writer takes the heading; one set for a receipt would have no
    // effect. `printer` and `surface` are references and must live until the task ends, while the
    // cart and the capture are held by the coroutine itself.
    if (type == PrintType::receipt)
        co_await printer.printReceiptToPrinter(surface, capture.printTemplate, std::move(cart), capture.items);
    else
        co_await printer.printDocketToPrinter(surface, capture.printTemplate, std::move(cart), capture.items,
                                              capture.heading);
}

// One capture of the cart through the engine's own writer.
CaptureDocument previewCaptureOf(ProviderContainer& container, Cart cart, PrintType type, PrintPreviewCapture capture)
{
    // The callback owns its cart and capture and passes copies on, so it can run more than once
    // with the same outcome. The container is held by reference and has to outlive it. The printer
    // service is looked up on each run, not when the callback is made.
    return [&container, cart = std::move(cart), type,
            capture = std::move(capture)]() -> QCoro::Task<std::shared_ptr<CapturePrinter>> {
        // A new surface for each run keeps one capture from being written over another. This local
        // pointer also holds it alive while the writer, which only has a reference, is waiting.
        auto surface = std::make_shared<CapturePrinter>(capture.paper);
        co_await writePreviewCapture(container.read(cartPrinterServiceProvider), *surface, type, cart, capture);
        co_return surface;
    };
}

QWidget* previewNothingForPrinter()
{
    // Stands in for a docket whose printer takes none of the lines. It has no parent until
    // redraw() adds it as a tab, and the equal stretches above and below keep the icon and words
    // in the middle.
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("print-preview-no-items"));
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(posIcon(PosIcon::inventory2, TextTone::muted).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* words = new QLabel(QStringLiteral("No items for this printer"));
    words->setAlignment(Qt::AlignCenter);
    setTextRole(words, TextRole::bodyLarge, TextTone::muted);
    column->addWidget(words);
    column->addStretch(1);
    return empty;
}

// Beside a tab's name: how many lines the printer takes, or a mark when it takes none.
QWidget* previewTabBadge(qsizetype count)
{
    auto* badge = new QLabel;
    badge->setObjectName(QStringLiteral("print-preview-tab-badge"));
    badge->setAlignment(Qt::AlignCenter);
    // A count of 3 gives the text "3"; zero gives an icon with a tooltip and returns early, so
    // that badge has no number.
    if (count == 0) {
        badge->setPixmap(posIcon(PosIcon::remove, TextTone::danger).pixmap(16, 16));
        badge->setToolTip(QStringLiteral("No items for this printer"));
        return badge;
    }
    badge->setText(QString::number(count));
    badge->setMinimumWidth(22);
    setTextRole(badge, TextRole::labelSmall, TextTone::ink);
    return badge;
}

}  // namespace

PrintPreviewScreen::PrintPreviewScreen(ProviderContainer& container, Cart cart, PrintType type,
                                       std::function<void()> onBack, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_cart(std::move(cart)),
      m_type(type),
      m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "PrintPreviewScreen"); })
{
    setObjectName(QStringLiteral("PrintPreviewScreen"));
    setProperty("fillsWindow", true);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Both builders must run before the watches and the first redraw(), which uses the sheet
    // layout and the Save PDF and E-mail buttons they set up.
    column->addWidget(buildBar(std::move(onBack)));
    setupActions(column);
    // Each watch calls at once: the first capture waits until all four are watched.
    const auto redrawWhenWatched = [this](const auto&) {
        if (m_watching)
            redraw();
    };
    m_consumer.watch(currentSiteProvider, redrawWhenWatched);
    m_consumer.watch(currentRegisterIdProvider, redrawWhenWatched);
    m_consumer.watch(printSetupNowProvider, redrawWhenWatched);
    m_consumer.watch(cartPrinterServiceProvider, redrawWhenWatched);
    // From here on a change in one of the four providers draws again. The calls made while the
    // watches were being set up were ignored, so the first picture needs the direct call below.
    m_watching = true;
    redraw();
}

// The bar with Back and the choice of receipt or docket.
AppBarFrame* PrintPreviewScreen::buildBar(std::function<void()> onBack)
{
    // Stays null when there is no `onBack`, and the bar then gets no back button.
    QToolButton* back = nullptr;
    if (onBack) {
        back = new QToolButton;
        back->setObjectName(QStringLiteral("print-preview-back"));
        back->setIcon(posIcon(PosIcon::arrowBack, TextTone::barInk));
        back->setToolTip(QStringLiteral("Back"));
        connect(back, &QToolButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    }
    auto* bar = new AppBarFrame(back, QStringLiteral("Print Preview"), this);
    auto* types = new QWidget;
    auto* typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 8, 0);
    typeRow->setSpacing(0);
    auto* group = new QButtonGroup(types);
    // This helper may capture by reference because it is used only inside buildBar(). The handler
    // it connects lives as long as the chip, so that one takes `this` and `value` by copy.
    const auto typeChip = [&](const QString& text, const QString& key, PosIcon icon, PrintType value) {
        auto* chip = new PosChip(text);
        chip->setObjectName(key);
        chip->setIcon(posIcon(icon));
        chip->setCheckable(true);
        chip->setShowsTick(false);
        // Checked before the signal is connected, so the starting choice does not go through
        // setPrintType().
        chip->setChecked(m_type == value);
        group->addButton(chip);
        typeRow->addWidget(chip);
        // A switch toggles two chips, one off and one on. Acting only on the one that goes on
        // gives one call per switch.
        connect(chip, &QAbstractButton::toggled, this, [this, value](bool on) {
            if (on)
                setPrintType(value);
        });
        return chip;
    };
    m_receiptType = typeChip(QStringLiteral("Receipt"), QStringLiteral("print-preview-receipt"), PosIcon::receipt,
                             PrintType::receipt);
    m_docketType = typeChip(QStringLiteral("Docket"), QStringLiteral("print-preview-docket"), PosIcon::restaurantMenu,
                            PrintType::docket);
    // In an exclusive group checking one chip clears the other, and a click on the checked chip
    // cannot clear it, so a type stays chosen.
    group->setExclusive(true);
    bar->addTrailing(types);
    return bar;
}

// The sheet and, under it, print, save and e-mail.
void PrintPreviewScreen::setupActions(QVBoxLayout* column)
{
    // This is the one place where m_sheet gets its layout, and redraw() draws nothing while it is
    // null. The stretch of 1 gives the sheet the height that the bars leave over.
    column->addWidget(capturedSheetBackground(m_sheet), 1);
    const CapturedActionBar actions = addCapturedActionBar(column);
    m_print = actions.print;
    m_savePdf = actions.savePdf;
    m_email = actions.email;
    // Each press is its own run; a second press starts another.
    connect(m_print, &QPushButton::clicked, this, [this] { m_tasks.start(print()); });
    connect(m_savePdf, &QPushButton::clicked, this, [this] { m_tasks.start(savePdf()); });
    connect(m_email, &QPushButton::clicked, this, [this] { m_tasks.start(email()); });
}

// Members are destroyed in reverse order of declaration: m_tasks goes first, then m_consumer, and
// only later the cart and the container reference that the tasks use.
PrintPreviewScreen::~PrintPreviewScreen() = default;

void PrintPreviewScreen::setPrintType(PrintType type)
{
    if (type == m_type)
        return;
    // The type must be stored before the chip is checked. Going from receipt to docket in code,
    // the docket chip toggles on and calls back with docket; that inner call finds the type
    // already set and returns, so there is one redraw and no loop.
    m_type = type;
    (m_type == PrintType::receipt ? m_receiptType : m_docketType)->setChecked(true);
    redraw();
}

QAbstractButton* PrintPreviewScreen::typeButton(PrintType type) const
{
    return type == PrintType::receipt ? m_receiptType : m_docketType;
}

// Worked out from the widget on show and not stored, so it is null for a receipt, for a single
// docket and when there is no site.
QTabWidget* PrintPreviewScreen::docketTabs() const
{
    return m_shown ? qobject_cast<QTabWidget*>(m_shown) : nullptr;
}

// Asked anew on each call, so a change of register counts at the next lookup. With no printing
// register the empty value is passed on to the target lookup.
std::optional<QString> PrintPreviewScreen::registerId() const
{
    const std::optional<Register> till = printingRegister(m_container);
    return till ? std::optional<QString>(till->id) : std::nullopt;
}

// A print setup that throws is reported and then treated like one without targets. The preview is
// still drawn, with the defaults of captureFor(), where print() would show the failure to the
// user.
std::optional<PrintTarget> PrintPreviewScreen::firstTarget(PrintType type) const
{
    try {
        const QList<PrintTarget> targets =
            m_container.read(printSetupNowProvider).targets(previewKindOf(type), registerId());
        if (!targets.isEmpty())
            return targets.constFirst();
    } catch (...) {
        reportInterfaceError(std::current_exception(), "PrintPreviewScreen");
    }
    return std::nullopt;
}

// The items start as the whole cart and are narrowed only for a docket with a target. With one
// drink and two meals, a docket job for meals takes two lines and a receipt takes three. The
// heading is left unset.
PrintPreviewCapture PrintPreviewScreen::captureFor(const Cart& cart, PrintType type,
                                                   const std::optional<PrintTarget>& target)
{
    PrintPreviewCapture capture;
    capture.items = cart.items;
    if (!target)
        return capture;
    capture.printTemplate = target->job.printTemplate;
    capture.paper = paperForWidth(target->printer.paperWidth);
    if (type == PrintType::docket)
        capture.items = target->itemsFor<CartItem>(cart.items, &previewCategoryOf);
    return capture;
}

void PrintPreviewScreen::redraw()
{
    if (!m_sheet)
        return;
    if (m_shown) {
        // Taking a widget out of a layout neither hides nor deletes it. It is hidden at once so
        // that it does not show beside its successor, and deleted later because its own events may
        // still be pending.
        m_sheet->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
        m_shown = nullptr;
    }
    const bool receipt = m_type == PrintType::receipt;
    // Save PDF and E-mail work from the receipt whatever is on show, so they are off while a
    // docket is displayed.
    m_savePdf->setEnabled(receipt);
    m_email->setEnabled(receipt);

    // Two things can be missing: a null pointer means the provider has no value yet, an empty
    // optional means it has one that says there is no site. Both end in the same message, before a
    // capture is made.
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    if (!site || !*site) {
        auto* none = new QLabel(QStringLiteral("No site configuration found"));
        none->setObjectName(QStringLiteral("print-preview-no-site"));
        none->setAlignment(Qt::AlignCenter);
        setTextRole(none, TextRole::bodyLarge, TextTone::muted);
        m_shown = none;
        m_sheet->addWidget(m_shown);
        return;
    }
    // Stays empty for a receipt and when the lookup throws; the single view below then handles
    // both.
    QList<PrintTarget> dockets;
    if (!receipt) {
        try {
            dockets = m_container.read(printSetupNowProvider).targets(PrintJobKind::docket, registerId());
        } catch (...) {
            reportInterfaceError(std::current_exception(), "PrintPreviewScreen");
        }
    }
    // Three docket targets give three tabs and one gives a plain view. None gives a plain view of
    // the whole cart with default paper and no wording.
    if (dockets.size() > 1) {
        auto* tabs = new QTabWidget;
        tabs->setObjectName(QStringLiteral("print-preview-tabs"));
        tabs->setUsesScrollButtons(true);
        tabs->setDocumentMode(true);
        for (const PrintTarget& target : dockets) {
            PrintPreviewCapture capture = captureFor(m_cart, PrintType::docket, target);
            capture.heading = target.job.headingOn(&target.printer);
            // Counted before the capture is moved into the page, because the badge needs the
            // number afterwards. The move happens only in the branch with lines.
            const qsizetype count = capture.items.size();
            QWidget* page = count == 0 ? previewNothingForPrinter()
                                       : new CapturedDocumentView(previewCaptureOf(m_container, m_cart, PrintType::docket,
                                                                                          std::move(capture)));
            const int index = tabs->addTab(page, target.printer.name + QStringLiteral(": ") + target.job.label());
            tabs->tabBar()->setTabButton(index, QTabBar::RightSide, previewTabBadge(count));
        }
        m_shown = tabs;
    } else {
        // At most one docket target is left here, so it is taken from the list already fetched and
        // not looked up again.
        const std::optional<PrintTarget> target = receipt ? firstTarget(PrintType::receipt)
                                                  : dockets.isEmpty() ? std::nullopt
                                                                      : std::optional<PrintTarget>(dockets.first());
        m_shown = new CapturedDocumentView(previewCaptureOf(m_container, m_cart, m_type, captureFor(m_cart, m_type, target)));
    }
    m_sheet->addWidget(m_shown);
}

void PrintPreviewScreen::tell(const QString& text, bool failed)
{
    SnackBar::showOn(this, text, failed ? SnackBar::Tone::danger : SnackBar::Tone::plain);
}

QCoro::Task<void> PrintPreviewScreen::print()
{
    // The token and the type are copied into the coroutine before the first wait. The token can
    // then be asked after the screen is gone, and the closing message names the kind that was
    // started even if the user has switched chips meanwhile.
    const CancellationToken alive = m_tasks.token();
    const PrintType type = m_type;
    const bool receipt = type == PrintType::receipt;
    // With no printer for the kind the engine prints nothing, and saying "sent" would be false.
    QList<PrintTarget> targets;
    // A failed lookup ends the run with its reason and sends nothing. There has been no wait yet,
    // so the screen is still there to show it.
    try {
        targets = m_container.read(printSetupNowProvider).targets(previewKindOf(type), registerId());
    } catch (...) {
        tell(failureAfterLead(QStringLiteral("Print failed: "), std::current_exception()), true);
        co_return;
    }
    if (targets.isEmpty()) {
        tell(receipt ? QStringLiteral("No receipt printer is set up for this register")
                     : QStringLiteral("No docket printer is set up for this register"),
             true);
        co_return;
    }
    // The failure is kept and not shown in the handler, so that success and failure both pass the
    // check for a closed screen first.
    std::exception_ptr failure;
    try {
        CartPrinterService& printer = m_container.read(cartPrinterServiceProvider);
        if (receipt)
            co_await printer.printReceipt(m_cart);
        else
            co_await printer.printDocket(m_cart, false, DocketPrint::whole);
    } catch (...) {
        failure = std::current_exception();
    }
    // tell() needs the screen, so a closed one ends the run silently, even though the printing may
    // have gone through.
    if (alive.isCancelled())
        co_return;
    // `failure` is null when the printer call returned normally. The notice settles both wording
    // and tone, and only its danger tone is shown as a failure.
    const CapturedNotice notice = capturedPrintNotice(receipt ? QStringLiteral("Receipt sent to printer")
                                                              : QStringLiteral("Docket sent to printer"),
                                                      failure, QStringLiteral("Print failed: "));
    tell(notice.text, notice.tone == CapturedNotice::Tone::danger);
}

// Asks for the receipt by name and not by m_type, so a call while the docket is shown still gives
// the receipt. Without a loaded site the target lookup is skipped and the defaults of captureFor()
// apply.
CaptureDocument PrintPreviewScreen::receiptCapture()
{
    std::optional<PrintTarget> target;
    if (loadedSite(m_container.read(currentSiteProvider)))
        target = firstTarget(PrintType::receipt);
    // A receipt always holds the whole cart, whatever the job's categories.
    return previewCaptureOf(m_container, m_cart, PrintType::receipt, captureFor(m_cart, PrintType::receipt, target));
}

QCoro::Task<void> PrintPreviewScreen::savePdf()
{
    // The waiting happens inside the helper, so it is given the token along with the screen.
    co_await saveCapturedPdf(this, m_container.read(shareSheetProvider), m_container.read(clockProvider),
                             m_tasks.token(), receiptCapture(), QStringLiteral("receipt"));
}

QCoro::Task<void> PrintPreviewScreen::email()
{
    const CancellationToken alive = m_tasks.token();
    CapturedEmail email{.subject = QStringLiteral("Your Receipt from ") + capturedStoreName(m_container),
                        .message = QStringLiteral("Thank you for your purchase. Please find your receipt attached."),
                        .what = QStringLiteral("Receipt"),
                        .store = capturedStoreName(m_container)};
    // The customer's address is only a suggestion: a failed lookup leaves it empty.
    if (m_cart.account && !m_cart.account->id.isEmpty()) {
        // The lookup is tried only for a cart with an account that has an id; otherwise the dialog
        // is reached without this wait.
        try {
            const std::optional<Customer> customer =
                co_await m_container.read(customersRemoteRepositoryProvider).fetchCustomer(m_cart.account->id);
            if (customer)
                email.suggested = customer->email;
        } catch (...) {
            reportInterfaceError(std::current_exception(), "PrintPreviewScreen");
        }
        // Placed after the handler so that it covers a lookup that failed as well as one that
        // worked: either may have outlasted the screen.
        if (alive.isCancelled())
            co_return;
    }
    co_await emailCaptured(this, m_container, alive, receiptCapture(), std::move(email));
}

QCoro::Task<void> showPrintPreview(QWidget* context, ProviderContainer& container, Cart cart, PrintType type)
{
    // `onBack` comes from the page and is what closes it. The container is a reference, so it has
    // to stay alive until this task completes.
    co_await showCapturedPage(context, QStringLiteral("printPreview"),
                              [&container, cart = std::move(cart), type](std::function<void()> onBack) -> QWidget* {
                                  return new PrintPreviewScreen(container, cart, type, std::move(onBack));
                              });
}

}  // namespace brelvo
