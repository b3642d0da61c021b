/*
 * Runs a cart's receipt or docket through the till's own print writer onto a CapturePrinter, shows
 * what came out, and offers to print it, save it as PDF or email it. The constructor, the type
 * chips and the four provider watches all lead to redraw(), which swaps the one widget held in
 * m_shown. The three buttons start coroutines in m_tasks, and each checks its token after an await
 * before it touches the screen. Save PDF and Email make a fresh capture and do not reuse the one
 * on show. showPrintPreview() puts the screen in a dialog and completes when that closes.
 */
#include "features/print/ui/print_preview_screen.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/dialog_page.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/print/services/capture_printer_pdf_renderer.h"
#include "features/print/services/print_setup_providers.h"
#include "features/print/services/private_pdf_file.h"
#include "features/print/services/receipt_email_queue.h"
#include "features/print/ui/capture_printer_preview.h"
#include "features/print/ui/email_dialog.h"
#include "common_widgets/setup_dialog_frame.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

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

// A line without a category gives the empty string, so itemsFor() is handed a plain key for each
// line of the cart.
QString previewCategoryOf(const CartItem& line)
{
    return line.categoryId.value_or(QString());
}

// Translates the screen's choice into the kind the print setup is asked for.
PrintJobKind previewKindOf(PrintType type)
{
    return type == PrintType::receipt ? PrintJobKind::receipt : PrintJobKind::docket;
}

// The engine's own writer, on a capture instead of a printer.
QCoro::Task<void> writePreviewCapture(CartPrinterService& printer, CapturePrinter& surface, PrintType type, Cart cart,
                                      PrintPreviewCapture capture)
{
    // The whole cart goes along with the lines chosen for this paper, because on a docket
    // capture.items can be fewer than cart.items. Cart and capture are taken by value and live as
    // long as this coroutine; printer and surface are references, so the caller has to keep both
    // until it has been awaited.
    if (type == PrintType::receipt)
        co_await printer.printReceiptToPrinter(surface, capture.printTemplate, std::move(cart), capture.items);
    else
        co_await printer.printDocketToPrinter(surface, capture.printTemplate, std::move(cart), capture.items,
                                              capture.heading);
}

// One capture on the screen: a progress ring while it is made, then the paper or the failure.
class PrintPreviewCaptureView : public QWidget {
public:
    // Starts its capture while it is being constructed and shows the spinner until show() replaces
    // it. There is no way to restart it: for another cart, type or target, redraw() makes a new
    // view.
    PrintPreviewCaptureView(ProviderContainer& container, Cart cart, PrintType type, PrintPreviewCapture capture)
        : m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "PrintPreviewCaptureView"); })
    {
        setObjectName(QStringLiteral("print-preview-capture"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        auto* waiting = new ProgressSpinner(36);
        m_column->addStretch(1);
        m_column->addWidget(waiting, 0, Qt::AlignCenter);
        m_column->addStretch(1);
        CartPrinterService& printer = container.read(cartPrinterServiceProvider);
        // Cart and capture are moved into the closure and from there into the writer, which is why
        // the lambda is mutable and can run only once.
        m_tasks.start([this, &printer, cart = std::move(cart), type,
                       capture = std::move(capture)](CancellationToken alive) mutable -> QCoro::Task<void> {
            // The paper is read here, before the call below moves capture away.
            auto surface = std::make_shared<CapturePrinter>(capture.paper);
            std::exception_ptr failure;
            try {
                co_await writePreviewCapture(printer, *surface, type, std::move(cart), std::move(capture));
            } catch (...) {
                // Kept and not shown at once, so that the cancel check below comes first for a
                // failure as well as for a success.
                failure = std::current_exception();
            }
            // The view may have been destroyed during the await. The token is the coroutine's own
            // copy, so it can be asked without touching a member.
            if (alive.isCancelled())
                co_return;
            show(*surface, failure);
        });
    }

private:
    // Ends the waiting state: empties the column, then fills it with either the error text or the
    // captured paper in a scroll area.
    void show(const CapturePrinter& surface, std::exception_ptr failure)
    {
        // takeAt() gives up the layout item but leaves its widget alive, so both are deleted. The
        // two stretches have no widget, and deleting the null pointer they return does nothing.
        while (QLayoutItem* item = m_column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (failure) {
            auto* error = new QLabel(QStringLiteral("Error generating preview: ") + ErrorLogger::errorText(failure));
            error->setObjectName(QStringLiteral("print-preview-error"));
            error->setWordWrap(true);
            // Failure text can hold angle brackets, which a label left to detect the format might
            // draw as markup.
            error->setTextFormat(Qt::PlainText);
            setTextRole(error, TextRole::bodyMedium, TextTone::danger);
            // Only the error gets a margin; the paper's scroll area keeps the zero margins set in
            // the constructor and reaches the edges.
            m_column->setContentsMargins(16, 16, 16, 16);
            m_column->addWidget(error);
            m_column->addStretch(1);
            return;
        }
        QScrollArea* scroll = clearScrollArea(QStringLiteral("print-preview-scroll"), Qt::Vertical);
        scroll->setWidget(new CapturePrinterPreview(surface));
        scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_column->addWidget(scroll, 1);
    }

    QVBoxLayout* m_column = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// Takes the place of a capture view in a docket tab whose printer takes none of the cart's lines,
// so that no capture is run for an empty slip. It is returned without a parent; the tab widget
// takes it over.
QWidget* previewNothingForPrinter()
{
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
    // Zero is drawn as a mark with a tooltip, any other count as its number: 3 lines give "3".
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

// Builds the fixed frame once: bar, empty sheet and action buttons. After that only the sheet's
// content changes, through redraw(). The container is kept by reference and has to outlive the
// screen.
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
    // Makes one type chip. The lambda captures by reference and is called only inside this
    // constructor, while the slot it connects copies `value`, because it runs long after. The chip
    // is checked before the slot is connected, so setting the first state does not reach
    // setPrintType().
    const auto typeChip = [&](const QString& text, const QString& key, PosIcon icon, PrintType value) {
        auto* chip = new PosChip(text);
        chip->setObjectName(key);
        chip->setIcon(posIcon(icon));
        chip->setCheckable(true);
        chip->setShowsTick(false);
        chip->setChecked(m_type == value);
        group->addButton(chip);
        typeRow->addWidget(chip);
        // In an exclusive group a switch toggles two chips, one off and one on. Only the one going
        // on is acted on, so a switch leads to one change of type.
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
    // With an exclusive group a press on the checked chip cannot uncheck it, so one of the two
    // types stays chosen.
    group->setExclusive(true);
    bar->addTrailing(types);
    column->addWidget(bar);

    auto* background = new QWidget;
    background->setObjectName(QStringLiteral("print-preview-background"));
    auto* around = new QHBoxLayout(background);
    around->setContentsMargins(16, 16, 16, 16);
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("print-preview-sheet"));
    sheet->setMaximumWidth(kSheetWidth);
    m_sheet = new QVBoxLayout(sheet);
    m_sheet->setContentsMargins(0, 0, 0, 0);
    around->addWidget(sheet, 1);
    column->addWidget(background, 1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 8, 16, 16);
    actions->setSpacing(8);
    m_print = setupDialogButton(QStringLiteral("Print"), QStringLiteral("print-preview-print"), SetupButtonLook::outlined);
    m_print->setIcon(posIcon(PosIcon::print));
    m_savePdf = setupDialogButton(QStringLiteral("Save PDF"), QStringLiteral("print-preview-save-pdf"), SetupButtonLook::outlined);
    m_savePdf->setIcon(posIcon(PosIcon::description));
    m_email = setupDialogButton(QStringLiteral("Email"), QStringLiteral("print-preview-email"), SetupButtonLook::filled);
    m_email->setIcon(posIcon(PosIcon::email, TextTone::onAccent));
    for (QPushButton* button : {m_print, m_savePdf, m_email})
        actions->addWidget(button, 1);
    column->addLayout(actions);
    // Each press is its own run; a second press starts another.
    connect(m_print, &QPushButton::clicked, this, [this] { m_tasks.start(print()); });
    connect(m_savePdf, &QPushButton::clicked, this, [this] { m_tasks.start(savePdf()); });
    connect(m_email, &QPushButton::clicked, this, [this] { m_tasks.start(email()); });

    // Each watch calls at once: the first capture waits until all four are watched.
    const auto redrawWhenWatched = [this](const auto&) {
        // The new value is not used, since redraw() reads the container afresh. That lets one
        // handler serve providers of different types.
        if (m_watching)
            redraw();
    };
    m_consumer.watch(currentSiteProvider, redrawWhenWatched);
    m_consumer.watch(currentRegisterIdProvider, redrawWhenWatched);
    m_consumer.watch(printSetupNowProvider, redrawWhenWatched);
    m_consumer.watch(cartPrinterServiceProvider, redrawWhenWatched);
    m_watching = true;
    redraw();
}

PrintPreviewScreen::~PrintPreviewScreen() = default;

// Reached from a chip's toggle and also callable directly; both end with the matching chip checked
// and one redraw.
void PrintPreviewScreen::setPrintType(PrintType type)
{
    // This also ends the loop through the chips. A direct call for the docket sets m_type, then
    // checks the docket chip, whose toggle calls back here with the same type and returns. Were
    // m_type set after the chip, the inner call would go on and the sheet would be drawn twice.
    if (type == m_type)
        return;
    m_type = type;
    (m_type == PrintType::receipt ? m_receiptType : m_docketType)->setChecked(true);
    redraw();
}

QAbstractButton* PrintPreviewScreen::typeButton(PrintType type) const
{
    return type == PrintType::receipt ? m_receiptType : m_docketType;
}

// Null unless the sheet holds tabs, which redraw() makes only when a docket goes to more than one
// target. A single paper or the "no site" text fails the cast.
QTabWidget* PrintPreviewScreen::docketTabs() const
{
    return m_shown ? qobject_cast<QTabWidget*>(m_shown) : nullptr;
}

// Empty when no printing register is found; the empty value is handed on to targets() as it is.
std::optional<QString> PrintPreviewScreen::registerId() const
{
    const std::optional<Register> till = printingRegister(m_container);
    return till ? std::optional<QString>(till->id) : std::nullopt;
}

// The target whose template and paper the single preview borrows. A failure to read the setup is
// reported and then counts as having no target, so the preview is still drawn; print() instead
// shows such a failure to the user and stops.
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

// Collects what the writer needs for one paper. Without a target the capture keeps its default
// template and paper and holds the whole cart, so a register with no printer set up still gets a
// preview.
PrintPreviewCapture PrintPreviewScreen::captureFor(const Cart& cart, PrintType type,
                                                   const std::optional<PrintTarget>& target)
{
    PrintPreviewCapture capture;
    capture.items = cart.items;
    if (!target)
        return capture;
    capture.printTemplate = target->job.printTemplate;
    capture.paper = paperForWidth(target->printer.paperWidth);
    // Only a docket is narrowed to the lines its target takes. A cart of five lines may give two
    // here, while its receipt keeps all five.
    if (type == PrintType::docket)
        capture.items = target->itemsFor<CartItem>(cart.items, &previewCategoryOf);
    return capture;
}

// Rebuilds the sheet from the current type, site and print setup. Nothing is carried over from the
// widget shown before, so with tabs the first tab is in front again.
void PrintPreviewScreen::redraw()
{
    if (!m_sheet)
        return;
    if (m_shown) {
        m_sheet->removeWidget(m_shown);
        // deleteLater() waits for the event loop, so the old widget is hidden now; otherwise it
        // would stay visible beside its replacement until then.
        m_shown->hide();
        m_shown->deleteLater();
        m_shown = nullptr;
    }
    const bool receipt = m_type == PrintType::receipt;
    // savePdf() and email() both go through captureReceipt(), which makes a receipt whatever the
    // type. They are switched off for a docket, which would otherwise be sent out as a receipt.
    m_savePdf->setEnabled(receipt);
    m_email->setEnabled(receipt);

    // There are two ways to have no site: a null pointer when the provider has no value, and an
    // empty optional when its value is "none". Both show the same text.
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
    QList<PrintTarget> dockets;
    // A failure here is reported and leaves the list empty, so a docket is then drawn by the
    // single view without a target.
    if (!receipt) {
        try {
            dockets = m_container.read(printSetupNowProvider).targets(PrintJobKind::docket, registerId());
        } catch (...) {
            reportInterfaceError(std::current_exception(), "PrintPreviewScreen");
        }
    }
    // Two or more targets get a tab each. One target or none gets a single paper without tabs.
    if (dockets.size() > 1) {
        auto* tabs = new QTabWidget;
        tabs->setObjectName(QStringLiteral("print-preview-tabs"));
        tabs->setUsesScrollButtons(true);
        tabs->setDocumentMode(true);
        for (const PrintTarget& target : dockets) {
            PrintPreviewCapture capture = captureFor(m_cart, PrintType::docket, target);
            // Set here and not in captureFor(), because it depends on the job and printer of this
            // tab. The single view below leaves the field as captureFor() made it.
            capture.heading = target.job.headingOn(&target.printer);
            // Counted before capture is moved into the view, as the badge needs the number
            // afterwards.
            const qsizetype count = capture.items.size();
            QWidget* page = count == 0 ? previewNothingForPrinter()
                                       : new PrintPreviewCaptureView(m_container, m_cart, PrintType::docket,
                                                                     std::move(capture));
            const int index = tabs->addTab(page, target.printer.name + QStringLiteral(": ") + target.job.label());
            tabs->tabBar()->setTabButton(index, QTabBar::RightSide, previewTabBadge(count));
        }
        m_shown = tabs;
    } else {
        // A receipt uses its first target. A docket reaches this point with at most one, which is
        // used if it is there; otherwise the capture falls back to the defaults of captureFor().
        const std::optional<PrintTarget> target = receipt ? firstTarget(PrintType::receipt)
                                                  : dockets.isEmpty() ? std::nullopt
                                                                      : std::optional<PrintTarget>(dockets.first());
        m_shown = new PrintPreviewCaptureView(m_container, m_cart, m_type, captureFor(m_cart, m_type, target));
    }
    m_sheet->addWidget(m_shown);
}

void PrintPreviewScreen::tell(const QString& text, bool failed)
{
    SnackBar::showOn(this, text, failed ? SnackBar::Tone::danger : SnackBar::Tone::plain);
}

// Sends the cart through the printer service, which finds its printers itself; the capture on
// screen plays no part. The targets are read here only to learn whether there are any.
QCoro::Task<void> PrintPreviewScreen::print()
{
    // The token is copied before the first await. Afterwards the screen may be gone and m_tasks
    // with it, so it could no longer be asked for one.
    const CancellationToken alive = m_tasks.token();
    // Read once: the user can switch chips while the job is running, and the closing message has
    // to name what was sent.
    const PrintType type = m_type;
    const bool receipt = type == PrintType::receipt;
    // With no printer for the kind the engine prints nothing, and saying "sent" would be false.
    QList<PrintTarget> targets;
    try {
        targets = m_container.read(printSetupNowProvider).targets(previewKindOf(type), registerId());
    } catch (...) {
        // Nothing has been awaited yet, so the screen is still there and no cancel check is
        // needed.
        tell(QStringLiteral("Print failed: ") + ErrorLogger::errorText(std::current_exception()), true);
        co_return;
    }
    if (targets.isEmpty()) {
        tell(receipt ? QStringLiteral("No receipt printer is set up for this register")
                     : QStringLiteral("No docket printer is set up for this register"),
             true);
        co_return;
    }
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
    if (alive.isCancelled())
        co_return;
    if (failure)
        tell(QStringLiteral("Print failed: ") + ErrorLogger::errorText(failure), true);
    else
        tell(receipt ? QStringLiteral("Receipt sent to printer") : QStringLiteral("Docket sent to printer"));
}

// Makes a new receipt capture for the PDF and the email. It catches nothing from the writer,
// because both callers turn an exception into their own message. The result is shared so that it
// stays alive through the caller's next await.
QCoro::Task<std::shared_ptr<CapturePrinter>> PrintPreviewScreen::captureReceipt()
{
    // Stays empty when no site is loaded, and the capture then uses the default template and
    // paper.
    std::optional<PrintTarget> target;
    if (loadedSite(m_container.read(currentSiteProvider)))
        target = firstTarget(PrintType::receipt);
    // A receipt always holds the whole cart, whatever the job's categories.
    const PrintPreviewCapture capture = captureFor(m_cart, PrintType::receipt, target);
    auto surface = std::make_shared<CapturePrinter>(capture.paper);
    CartPrinterService& printer = m_container.read(cartPrinterServiceProvider);
    co_await writePreviewCapture(printer, *surface, PrintType::receipt, m_cart, capture);
    co_return surface;
}

// Captures the receipt, writes it to a new file and shows the full path. The first message appears
// before any work starts, since the rest may take a while.
QCoro::Task<void> PrintPreviewScreen::savePdf()
{
    const CancellationToken alive = m_tasks.token();
    tell(QStringLiteral("Generating PDF…"));
    std::exception_ptr failure;
    QString saved;
    try {
        const std::shared_ptr<CapturePrinter> surface = co_await captureReceipt();
        // Asked for only after the capture worked, so a failed capture stops before a path is
        // made.
        const QString path = newPrivatePdfPath(QStringLiteral("receipt"));
        const QFileInfo written = co_await CapturePrinterPdfRenderer().saveToFile(*surface, path);
        saved = written.absoluteFilePath();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    if (failure)
        tell(QStringLiteral("PDF error: ") + ErrorLogger::errorText(failure), true);
    else
        tell(QStringLiteral("PDF saved: ") + saved);
}

// Runs in three steps: look up the customer's address, let the user edit the message, then capture
// and send. The receipt is captured after the dialog, so closing the dialog without sending costs
// no capture.
QCoro::Task<void> PrintPreviewScreen::email()
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    // Used in the subject and passed on to the queue. A site called "Harbour" gives "Your Receipt
    // from Harbour"; a missing site or an empty name gives "Your Receipt from Store".
    const QString store = site && !site->name.isEmpty() ? site->name : QStringLiteral("Store");

    // The customer's address is only a suggestion: a failed lookup leaves it empty.
    std::optional<QString> suggested;
    if (m_cart.account && !m_cart.account->id.isEmpty()) {
        try {
            const std::optional<Customer> customer =
                co_await m_container.read(customersRemoteRepositoryProvider).fetchCustomer(m_cart.account->id);
            if (customer)
                suggested = customer->email;
        } catch (...) {
            reportInterfaceError(std::current_exception(), "PrintPreviewScreen");
        }
        // The lookup is the only await so far, so the check belongs inside this branch; a cart
        // without an account gets to the dialog without one.
        if (alive.isCancelled())
            co_return;
    }
    const std::optional<EmailDialogResult> typed =
        co_await showEmailDialog(this, suggested, QStringLiteral("Your Receipt from ") + store,
                                 QStringLiteral("Thank you for your purchase. Please find your receipt attached."),
                                 alive);
    // An empty result means the dialog gave nothing to send. The token is asked as well, because
    // the screen can go while the dialog is open.
    if (!typed || alive.isCancelled())
        co_return;

    tell(QStringLiteral("Sending email…"));
    std::exception_ptr failure;
    bool sent = false;
    try {
        const std::shared_ptr<CapturePrinter> surface = co_await captureReceipt();
        // A false result is not a failure: sentMessage() is given the flag and words both
        // outcomes, while an exception leads to "Email failed".
        sent = co_await m_container.read(receiptEmailQueueProvider)
                   .send(typed->message, *surface, store, typed->subject, typed->email);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    if (failure)
        tell(QStringLiteral("Email failed: ") + ErrorLogger::errorText(failure), true);
    else
        tell(ReceiptEmailQueue::sentMessage(sent, QStringLiteral("Receipt"), typed->email));
}

// Opens the preview in a dialog over the window of `context` and completes once it is closed.
// Without a context there is nothing to cover and it returns at once.
QCoro::Task<void> showPrintPreview(QWidget* context, ProviderContainer& container, Cart cart, PrintType type)
{
    QPointer<QWidget> over = context ? context->window() : nullptr;
    if (!over)
        co_return;
    // The screen's back action needs the dialog, but the dialog is made from the page that builds
    // the screen. This shared slot breaks the circle: the action holds the slot, which is filled
    // after createRoute(). Until then, or once the dialog is destroyed, it reads as null and going
    // back does nothing.
    auto closing = std::make_shared<QPointer<QDialog>>();
    const DialogPage page(QStringLiteral("printPreview"), [&container, cart = std::move(cart), type,
                                                           closing]() -> QWidget* {
        // The cart is copied, not moved: the builder's captures are const, and it keeps its own.
        return new PrintPreviewScreen(container, cart, type, [closing] {
            if (*closing)
                (*closing)->accept();
        });
    });
    QDialog* dialog = page.createRoute(over);
    *closing = dialog;
    co_await awaitDialog(dialog);
}

}  // namespace brelvo
