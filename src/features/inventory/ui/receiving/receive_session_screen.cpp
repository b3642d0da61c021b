/*
 * Runs the page on which one delivery is received: lines come in by scan, search, size grid or
 * read invoice, the invoice's own figures are typed below them, and posting books the lot into
 * stock. The page works on its own copy, m_purchase. Most edits go through change(), which
 * replaces that copy, raises m_revision, redraws and starts a save; typing in the invoice boxes
 * splits this into updateInvoice() for each keystroke and saveInvoice() when editing ends. Work
 * that waits runs as coroutines started on m_tasks, which test their token after a wait before
 * touching the page. The free functions near the top do the wording and arithmetic without
 * widgets, so they depend on nothing but their arguments.
 */
#include "features/inventory/ui/receiving/receive_session_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/barcode_scanner_widget.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/file_dialog_answer.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/unknown_barcode_sheet.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_site.h"
#include "core/tax_providers.h"
#include "core/theme/text_role.h"
#include "exceptions/app_exception.h"
#include "features/ai/model/chat_message.h"
#include "features/ai/services/llm_provider.h"
#include "features/inventory/services/costing/freight_rate_service.h"
#include "features/inventory/services/receiving/invoice_matching.h"
#include "features/inventory/services/receiving/invoice_reader.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/services/stock/stock_labels_hooks.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/ui/receiving/delivery_line_sheet.h"
#include "features/inventory/ui/receiving/invoice_check_sheet.h"
#include "features/inventory/ui/receiving/receive_screen.h"
#include "features/inventory/ui/receiving/receiving_link.h"
#include "features/inventory/ui/widgets/cost_inputs.h"
#include "features/inventory/ui/widgets/discard_dialogs.h"
#include "features/inventory/ui/widgets/size_grid.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "features/products/data/products_cached_repository.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/id_gen.h"
#include "utils/image_helpers.h"
#include "utils/log_categories.h"
#include "utils/string_extensions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// An absent value gives an empty box and zero gives "0.00", so a blank freight and a free one stay
// different on screen. 12.5 becomes "12.50".
QString money2(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 2) : QString();
}

// copyWith takes nullable fields as functions: naming a field with a function that returns nullopt
// clears it, while leaving the field out keeps it. An emptied box therefore clears the stored
// text. Without trimmed, a text of spaces counts as text and is kept.
std::function<std::optional<QString>()> textOf(const QString& text, bool trimmed = false)
{
    const QString shown = trimmed ? text.trimmed() : text;
    return [shown] { return shown.isEmpty() ? std::nullopt : std::optional<QString>(shown); };
}

// The text is parsed here, once, and the function only hands the result on. Text that parseDecimal
// gets no number from becomes nullopt and clears the field, while "0" stays a real zero.
std::function<std::optional<double>()> numberOf(const QString& text)
{
    const std::optional<double> value = parseDecimal(text);
    return [value] { return value; };
}

QFrame* card(const QString& key)
{
    auto* frame = new QFrame;
    frame->setObjectName(key);
    frame->setProperty("card", true);
    return frame;
}

// A missing stamp and an unreadable one both give nullopt, so a caller needs just one fallback;
// confirmNotADuplicate() uses this to move from the received time to the started time.
std::optional<QDateTime> localTime(const std::optional<QString>& stamp, const QTimeZone& zone)
{
    if (!stamp)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*stamp, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toTimeZone(zone);
}

// Row keys are one of these prefixes followed by an id, or by a list position for the left-over
// rows. The tap handlers cut the key by the prefix's length, so a row must be built and read back
// with the same constant.
const QString kPurchaseLinePrefix = QStringLiteral("purchase-line-");
// Item rows and size rows share the results list. The handler there tests for the size prefix
// first and treats any other key as an item, so a third kind of row would need its own test.
const QString kItemPrefix = QStringLiteral("receive-item-");
const QString kReceiveSizesPrefix = QStringLiteral("receive-sizes-");
const QString kLeftPrefix = QStringLiteral("invoice-left-");

}  // namespace

// The desktop's file dialog, several files at once, of the types an invoice is read from.
const Provider<PickInvoiceFiles> pickInvoiceFilesProvider{[](Ref&) {
    return PickInvoiceFiles([](QWidget* over) -> QCoro::Task<QStringList> {
        // The dialog belongs to the window of the widget it was asked from, or to the active
        // window when none is given, so it opens over the page.
        auto* dialog =
            new QFileDialog(over ? over->window() : QApplication::activeWindow(), QStringLiteral("Choose the invoice"),
                            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        // runRead() sends names ending in .pdf on unchanged and treats everything else as an image
        // to shrink. A type added to this filter has to fit one of those two paths.
        dialog->setNameFilter(QStringLiteral("Invoices (*.jpg *.jpeg *.png *.webp *.pdf)"));
        co_return co_await chosenFiles(dialog);
    });
}};

// ---- what the screen works out ----

QString invoiceEquation(const Purchase& delivery, const QString& taxLabel, double defaultRate, const CurrencyFormatter& money)
{
    // Builds the sum a person can follow against the paper, leaving out parts the delivery has no
    // value for. Two tax-inclusive lines of 10 at 1.10 and 5 at 2.20 with freight 5 noted "per
    // pallet" read as lines of 22 (incl. GST) plus freight 5 (per pallet), with no separate tax
    // part.
    QStringList parts;
    if (delivery.taxInclusive) {
        double lines = 0;
        // These are the costs as typed, tax and all, so the figure can be compared with the
        // docket. A line without a cost adds nothing.
        for (const PurchaseLine& line : delivery.lines)
            lines += line.unitCost.value_or(0) * line.qtyBase;
        parts.append(QStringLiteral("Lines ") + money.format(lines) + QStringLiteral(" (incl. ") + taxLabel + QLatin1Char(')'));
    } else {
        parts.append(QStringLiteral("Lines ") + money.format(delivery.total()));
    }
    // The test is for a value, not for a non-zero one: freight of 0 is shown as a part, and blank
    // freight is left out.
    if (delivery.freight) {
        QString freight = QStringLiteral("freight ") + money.format(*delivery.freight);
        if (delivery.freightNote && !delivery.freightNote->isEmpty())
            freight += QStringLiteral(" (") + *delivery.freightNote + QLatin1Char(')');
        parts.append(freight);
    }
    if (delivery.otherCharges)
        parts.append(QStringLiteral("other ") + money.format(*delivery.otherCharges));
    // Tax is a part of its own only when the line prices exclude it; otherwise it would appear to
    // be counted twice. "(as printed)" marks an amount taken from the invoice and not worked out
    // from the lines.
    if (!delivery.taxInclusive)
        parts.append(taxLabel + QLatin1Char(' ') + money.format(delivery.tax(defaultRate))
                     + (delivery.taxAmount ? QStringLiteral(" (as printed)") : QString()));
    // The right-hand side comes from expectedTotal(), the same figure that invoiceVarianceLine()
    // calls "We make it", so the two lines under the header agree with each other.
    return parts.join(QStringLiteral(" + ")) + QStringLiteral(" = ") + money.format(delivery.expectedTotal(defaultRate));
}

// Returns nullopt when there is no invoice total to compare with. The flag in the result says
// whether the gap is big enough to be shown as a problem; redraw() turns it into colour and
// weight.
std::optional<VarianceLine> invoiceVarianceLine(const Purchase& delivery, double defaultRate, const CurrencyFormatter& money)
{
    const std::optional<double> variance = delivery.invoiceVariance(defaultRate);
    if (!variance || !delivery.invoiceTotal)
        return std::nullopt;
    // The allowance is a cent for each line and never under five cents. With 3 lines it is
    // max(0.05, 0.03) = 0.05, with 12 lines it is 0.12, so a gap of 0.10 is rounding on the longer
    // delivery and a real difference on the shorter one.
    const double rounding = std::max(0.05, 0.01 * delivery.lines.size());
    QString text = QStringLiteral("We make it ") + money.format(delivery.expectedTotal(defaultRate)) + QStringLiteral(" · Invoice ")
                   + money.format(*delivery.invoiceTotal);
    const double apart = std::abs(*variance);
    if (*variance == 0)
        return VarianceLine{text + QStringLiteral(" · they agree"), false};
    // Cents summed in binary land a hair either side of the limit.
    if (apart <= rounding + 1e-9)
        return VarianceLine{text + QStringLiteral(" · ") + money.format(apart) + QStringLiteral(" apart, which is rounding"),
                            false};
    // The amount is printed without its sign, and the word after it carries the direction: a
    // positive variance is "over", a negative one "short".
    return VarianceLine{text + QStringLiteral(" · ") + money.format(apart)
                            + (*variance > 0 ? QStringLiteral(" over") : QStringLiteral(" short")),
                        true};
}

// Finds an earlier receipt of the same invoice. A match needs the same number and the same
// supplier key, since two suppliers can both use number 1001. The first match in the order of the
// list is returned.
std::optional<Purchase> duplicateOf(const Purchase& delivery, const QList<Purchase>& recent)
{
    // Without a number there is nothing to compare, and two blank numbers must not count as the
    // same invoice.
    const QString number = delivery.invoiceNumber.value_or(QString()).trimmed();
    if (number.isEmpty())
        return std::nullopt;
    for (const Purchase& other : recent) {
        // The delivery itself may be in the recent list, and one that was started but not received
        // has put nothing into stock through posting, so neither counts as an earlier receipt.
        if (other.id == delivery.id || !other.isReceived())
            continue;
        // Spaces at the ends and letter case are ignored: " inv-77" matches "INV-77".
        if (other.invoiceNumber.value_or(QString()).trimmed().toLower() != number.toLower())
            continue;
        if (other.supplierKey() == delivery.supplierKey())
            return other;
    }
    return std::nullopt;
}

// The percentage is added only when there is a fraction to show. A fraction of 0.15 gives "(+15%)"
// and -0.08 gives "(-8%)": the plus is added by hand, the minus comes with the number.
QString costChangeText(const CostChange& change)
{
    QString text = QStringLiteral("$") + formatUnitCost(change.wasCost) + QStringLiteral(" → $") + formatUnitCost(change.nowCost);
    if (change.fraction)
        text += QStringLiteral(" (") + (*change.fraction > 0 ? QStringLiteral("+") : QString())
                + QString::number(std::llround(*change.fraction * 100)) + QStringLiteral("%)");
    return text;
}

// Compares freight as a share of goods with the supplier's usual share, and returns a sentence
// only if they differ by at least tolerancePct percentage points. With goods 1000, freight 100 and
// a usual share of 6%, p is 10 and the gap is 4: a tolerance of 3 gives the sentence, a tolerance
// of 5 gives nothing. A share well below the usual is reported as well.
std::optional<QString> freightFlag(const Purchase& delivery, const QList<Purchase>& others, double defaultRate,
                                   double tolerancePct, const QDateTime& nowUtc)
{
    const double goods = delivery.total();
    // Goods is the divisor further down, so a delivery worth nothing has no freight share. Blank
    // freight means unknown and is not judged either.
    if (!delivery.freight || goods <= 0)
        return std::nullopt;
    // On a tax-inclusive delivery the typed freight includes tax, so the tax is taken off at the
    // default rate before it is compared: 110 at 10% counts as 100.
    const double freight = delivery.taxInclusive ? *delivery.freight / (1 + defaultRate / 100) : *delivery.freight;
    // The window is the 90 days up to now (7776000 seconds), and the supplier key narrows the
    // comparison. A delivery without a key passes an empty string.
    const FreightRate usual = FreightRateService::rate(others, nowUtc.addSecs(-7776000), nowUtc, defaultRate,
                                                       delivery.supplierKey().value_or(QString()));
    // No goods in the window means there is no usual share to compare with, and dividing by it
    // would give no meaningful figure.
    if (usual.goods <= 0)
        return std::nullopt;
    const double u = usual.freight / usual.goods * 100;
    const double p = freight / goods * 100;
    // The small margin makes a gap equal to the tolerance count as outside it, even when binary
    // arithmetic lands a hair below.
    if (std::abs(p - u) < tolerancePct - 1e-9)
        return std::nullopt;
    const QString supplier = delivery.supplier.value_or(QString()).trimmed();
    return QStringLiteral("Freight on this delivery is ") + QString::number(p, 'f', 1) + QStringLiteral("% of the goods. ")
           + (supplier.isEmpty() ? QStringLiteral("Usually") : supplier + QStringLiteral(" usually")) + QStringLiteral(" charges ")
           + QString::number(u, 'f', 1) + QStringLiteral("%.");
}

// Merges a checked invoice into the delivery: ticked matches become lines, and the header figures
// fill gaps only, so what someone typed wins over what was read. The freight note, other charges
// and note are left as they are.
Purchase withInvoice(const Purchase& delivery, const InvoiceFile& invoice, const QList<InvoiceLineMatch>& matches)
{
    Purchase result = delivery;
    // The purchase line is dereferenced without a test of its own, so countsAsTicked() must be
    // true only for matches that carry one.
    for (const InvoiceLineMatch& match : matches)
        if (countsAsTicked(match))
            result = result.withLine(*match.purchaseLine);
    // An empty text counts as missing here and is replaced by the invoice's value.
    const auto keepText = [](const std::optional<QString>& mine, const std::optional<QString>& theirs) {
        const std::optional<QString> kept = mine && !mine->isEmpty() ? mine : theirs;
        return [kept] { return kept; };
    };
    // For numbers only an absent value is a gap. Freight typed as 0 stays 0 even when the invoice
    // says 45.
    const auto keepNumber = [](const std::optional<double>& mine, const std::optional<double>& theirs) {
        const std::optional<double> kept = mine ? mine : theirs;
        return [kept] { return kept; };
    };
    return result.copyWith({.invoiceNumber = keepText(result.invoiceNumber, invoice.invoiceNumber),
                            .invoiceDate = keepText(result.invoiceDate, invoice.invoiceDate),
                            .invoiceTotal = keepNumber(result.invoiceTotal, invoice.total),
                            .freight = keepNumber(result.freight, invoice.freight),
                            .taxAmount = keepNumber(result.taxAmount, invoice.tax)});
}

// ---- the screen ----

ReceiveSessionScreen::ReceiveSessionScreen(ProviderContainer& container, QString deliveryId,
                                           std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent), m_container(container), m_id(std::move(deliveryId)), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "ReceiveSessionScreen"); })
{
    // The setup steps run in the order the parts stand on the page, since each one appends to a
    // layout. watchDelivery() has to come last: its callbacks call redraw(), which uses widgets
    // from all the steps before it. A failure that escapes a task goes to the reporter given to
    // m_tasks.
    setObjectName(screens::receiveSessionScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setupBar(outer, leading);
    QVBoxLayout* column = setupStates(outer);
    setupHeader(column);
    setupSearch(column);
    setupLeftOver(column);
    setupResults(column);
    setupLines(column);
    setupPosting(column);
    watchDelivery();
}

void ReceiveSessionScreen::setupBar(QVBoxLayout* outer, const std::function<QWidget*(QWidget*)>& leading)
{
    // The widget at the start of the bar is optional; without a factory the bar is given a null
    // pointer for it.
    auto* bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Receiving"), this);
    m_menu = new QToolButton;
    m_menu->setObjectName(QStringLiteral("receive-session-menu"));
    m_menu->setIcon(posIcon(PosIcon::moreVert));
    m_menu->setToolTip(QStringLiteral("More"));
    m_menu->setFixedSize(48, 48);
    m_menu->setAutoRaise(true);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    // The menu starts empty and its button hidden. redraw() fills the menu once a delivery is
    // there, because its entries depend on whether that delivery has been received.
    m_menu->setMenu(new QMenu(m_menu));
    m_menu->hide();
    bar->addTrailing(m_menu);
    outer->addWidget(bar);
}

// The loading and not-found states and the page's column; the column is returned.
QVBoxLayout* ReceiveSessionScreen::setupStates(QVBoxLayout* outer)
{
    // The spinner, the not-found text and the page body are siblings in the outer layout, and
    // redraw() shows exactly one of the three.
    m_loading = new QWidget;
    auto* loading = new QVBoxLayout(m_loading);
    loading->addStretch(1);
    loading->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 0, Qt::AlignCenter);
    loading->addStretch(1);
    outer->addWidget(m_loading, 1);
    m_notFound = stockScreenText(QStringLiteral("Delivery not found"), TextRole::bodyLarge, TextTone::muted,
                                 QStringLiteral("receive-not-found"));
    m_notFound->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_notFound, 1);

    // The other setup methods add to this column, while m_center around it is what gets shown or
    // hidden, so the whole page is switched with one call.
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_center = new ResponsiveCenter(m_body, 640, QMargins(16, 8, 16, 8));
    outer->addWidget(m_center, 1);
    return column;
}

void ReceiveSessionScreen::setupHeader(QVBoxLayout* column)
{
    // The header card.
    QFrame* header = card(QStringLiteral("receive-header"));
    // The texts are created empty and get their content from redraw(), so no delivery is needed
    // while the page is being built.
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 12, 16, 12);
    headerColumn->setSpacing(4);
    auto* headerTop = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    m_title = stockScreenText({}, TextRole::titleLarge, TextTone::ink, QStringLiteral("receive-supplier"));
    m_subtitle = stockScreenText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("receive-started"));
    names->addWidget(m_title);
    names->addWidget(m_subtitle);
    headerTop->addLayout(names, 1);
    m_total = stockScreenText({}, TextRole::headlineSmall, TextTone::ink, QStringLiteral("receive-total"));
    // The total stays on one line; the names beside it have the stretch and give way when space is
    // short.
    m_total->setWordWrap(false);
    headerTop->addWidget(m_total, 0, Qt::AlignTop);
    headerColumn->addLayout(headerTop);
    // The row is made with a blank Purchase because none is loaded yet. redraw() hands it the real
    // one through setDelivery().
    m_checkRow = new ReceivingCheckRow(m_container, Purchase{}, [this](const QString& entryId) { linkCheck(entryId); });
    headerColumn->addWidget(m_checkRow);
    m_equation = stockScreenText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("docket-equation"));
    headerColumn->addWidget(m_equation);
    m_variance = stockScreenText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("invoice-variance"));
    headerColumn->addWidget(m_variance);
    column->addWidget(header);
}

// The search row, and the invoice being read under it.
void ReceiveSessionScreen::setupSearch(QVBoxLayout* column)
{
    // The search row.
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("receive-search-field"));
    m_search->setPlaceholderText(QStringLiteral("Scan or search"));
    m_search->addAction(posIcon(PosIcon::search), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(48);
    searchRow->addWidget(m_search, 1);
    m_read = new QToolButton;
    m_read->setObjectName(QStringLiteral("receive-read-invoice"));
    m_read->setIcon(posIcon(PosIcon::receipt, TextTone::accent));
    m_read->setToolTip(QStringLiteral("Read the invoice"));
    m_read->setFixedSize(48, 48);
    m_read->setAutoRaise(true);
    searchRow->addWidget(m_read);
    column->addLayout(searchRow);
    // textEdited reports typing but not setText() or clear(). Code that changes this box itself
    // therefore has to set m_query too, or the results would go on following the old words.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_query = text;
        redrawResults();
    });
    // Return treats the text as a code, on the same path as the scanner, so a barcode can also be
    // typed or come from a scanner that acts as a keyboard.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { resolveCode(m_search->text()); });
    connect(m_read, &QToolButton::clicked, this, [this] { readInvoice(); });

    m_readingRow = new QWidget;
    auto* readingColumn = new QVBoxLayout(m_readingRow);
    readingColumn->setContentsMargins(0, 0, 0, 0);
    auto* progress = new QProgressBar;
    // A range of 0 to 0 makes the bar run without a percentage, as the reading reports no
    // progress.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(4);
    readingColumn->addWidget(progress);
    readingColumn->addWidget(stockScreenText(QStringLiteral("Reading the invoice. This takes about half a minute."),
                                             TextRole::bodySmall, TextTone::muted));
    column->addWidget(m_readingRow);
    m_readError = stockScreenText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("receive-read-error"));
    column->addWidget(m_readError);
}

void ReceiveSessionScreen::setupLeftOver(QVBoxLayout* column)
{
    // What the invoice still holds.
    m_leftCard = card(QStringLiteral("invoice-left-card"));
    // This card lists invoice lines that were not ticked in the check sheet, as a reminder of what
    // is still to be entered. The list lives only in m_invoiceLeft and is not part of the saved
    // delivery.
    auto* leftColumn = new QVBoxLayout(m_leftCard);
    leftColumn->setContentsMargins(16, 8, 8, 8);
    auto* leftTop = new QHBoxLayout;
    auto* leftTexts = new QVBoxLayout;
    m_leftHeading = stockScreenText({}, TextRole::titleMedium, TextTone::ink, QStringLiteral("invoice-left-heading"));
    leftTexts->addWidget(m_leftHeading);
    leftTexts->addWidget(
        stockScreenText(QStringLiteral("Tap one to search for it, or scan it."), TextRole::bodySmall, TextTone::muted));
    leftTop->addLayout(leftTexts, 1);
    auto* leftClose = new QToolButton;
    leftClose->setObjectName(QStringLiteral("invoice-left-close"));
    leftClose->setIcon(posIcon(PosIcon::close));
    leftClose->setToolTip(QStringLiteral("Done with these"));
    leftClose->setFixedSize(48, 48);
    leftClose->setAutoRaise(true);
    leftTop->addWidget(leftClose, 0, Qt::AlignTop);
    leftColumn->addLayout(leftTop);
    // The key holds a position in m_invoiceLeft. The line is taken off the list when it is tapped,
    // not when it is received, and its description becomes the search.
    m_left = new StockRowList([this](const QString& key) {
        const int at = key.mid(kLeftPrefix.size()).toInt();
        // Guards against a position that is no longer in the list, since takeAt() requires a valid
        // one.
        if (at < 0 || at >= m_invoiceLeft.size())
            return;
        const InvoiceLine line = m_invoiceLeft.takeAt(at);
        m_search->setText(line.desc);
        m_query = line.desc;
        // The rows must be rebuilt right after the removal because the later positions shift:
        // after taking number 1 of three, the former number 2 is number 1, and its old key would
        // point past the end.
        redrawLeftOver();
        redrawResults();
    });
    m_left->setFitsRows(true);
    m_left->setResizeMode(QListView::Adjust);
    m_left->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftColumn->addWidget(m_left);
    m_leftMore = stockScreenText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("invoice-left-more"));
    leftColumn->addWidget(m_leftMore);
    column->addWidget(m_leftCard);
    // Clears the reminder only; the delivery and its lines are not touched.
    connect(leftClose, &QToolButton::clicked, this, [this] {
        m_invoiceLeft.clear();
        redrawLeftOver();
    });
}

// The scanner, and what the search finds.
void ReceiveSessionScreen::setupResults(QVBoxLayout* column)
{
    column->addWidget(new BarcodeScannerWidget([this](const QString& code) { resolveCode(code); }, this,
                                               m_container.read(clockProvider)));

    // A size row opens the size grid and an item row opens the line sheet. Both are looked up
    // again at the tap from the current products and stock, so a row whose item has gone since
    // does nothing.
    m_results = new StockRowList([this](const QString& key) {
        if (key.startsWith(kReceiveSizesPrefix)) {
            const SizeGroups groups = sizeGroups();
            const auto found = groups.byProduct.constFind(key.mid(kReceiveSizesPrefix.size()));
            if (found != groups.byProduct.constEnd())
                receiveSizes(*found);
            return;
        }
        const QString id = key.mid(kItemPrefix.size());
        for (const StockItem& item : stockItems())
            if (item.id == id)
                return openLineEntry(item);
    });
    m_results->setObjectName(QStringLiteral("receive-results"));
    m_results->setFitsRows(true);
    m_results->setResizeMode(QListView::Adjust);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setProperty("card", true);
    column->addWidget(m_results);
}

void ReceiveSessionScreen::setupLines(QVBoxLayout* column)
{
    // The lines, newest first, then the invoice block, in one scrolling list.
    auto* scroll = clearScrollArea(QString(), Qt::Vertical);
    auto* listBody = new QWidget;
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    // The tap finds the line, then its stock item, and opens the sheet for that item. A line whose
    // item is not in the loaded stock has nothing to open; redrawLines() does not make such a row
    // tappable.
    m_lines = new StockRowList([this](const QString& key) {
        if (!m_purchase || !editable())
            return;
        const QString lineId = key.mid(kPurchaseLinePrefix.size());
        for (const PurchaseLine& line : m_purchase->lines) {
            if (line.id != lineId)
                continue;
            for (const StockItem& item : stockItems())
                if (item.id == line.itemId)
                    return openLineEntry(item);
        }
    });
    // Swiping removes the line without a question. removeLine() still refuses a line that is
    // already in stock.
    m_lines->setOnSwiped([this](const QString& key) {
        if (editable())
            removeLine(key.mid(kPurchaseLinePrefix.size()));
    });
    m_lines->setObjectName(QStringLiteral("receive-lines"));
    m_lines->setFitsRows(true);
    m_lines->setResizeMode(QListView::Adjust);
    m_lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listColumn->addWidget(m_lines);
    setupInvoice(listColumn);
    listColumn->addStretch(1);
    scroll->setWidget(listBody);
    column->addWidget(scroll, 1);
}

// The invoice's own fields, folded under the lines.
void ReceiveSessionScreen::setupInvoice(QVBoxLayout* listColumn)
{
    auto* invoice = new QWidget;
    auto* invoiceColumn = new QVBoxLayout(invoice);
    invoiceColumn->setContentsMargins(0, 0, 0, 0);
    invoiceColumn->setSpacing(8);
    // The pointer is null while no value has arrived, and the optional behind it may be empty when
    // there is no site. Both cases have to be tested, and both fall back to "GST".
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    const QString taxLabel = site && *site ? (*site)->settings.taxLabel : QStringLiteral("GST");
    // Makes one box and files it in m_invoiceFields under its object name. prime(),
    // updateInvoice(), runPickDate() and runRead() find the boxes by these same strings, so
    // renaming a key means changing it there too. Zero decimals means free text without a number
    // check.
    const auto field = [this](const QString& key, int decimals) {
        auto* box = new QLineEdit;
        box->setObjectName(key);
        box->setMinimumHeight(44);
        if (decimals > 0) {
            box->setValidator(decimalInput(decimals, box));
            box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        m_invoiceFields.insert(key, box);
        // Typing updates the copy in memory at once, so the equation and variance follow each key.
        // The save waits for editingFinished, which comes with Return or when the box loses focus.
        // Neither signal comes from setText(), so filling a box from code saves nothing by itself.
        connect(box, &QLineEdit::textEdited, this, [this] { updateInvoice(); });
        connect(box, &QLineEdit::editingFinished, this, [this] { saveInvoice(); });
        return box;
    };
    const auto labelled = [](const QString& label, QWidget* box) {
        auto* holder = new QWidget;
        auto* holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(0, 0, 0, 0);
        holderColumn->setSpacing(2);
        holderColumn->addWidget(stockScreenText(label, TextRole::bodySmall, TextTone::muted));
        holderColumn->addWidget(box);
        return holder;
    };
    invoiceColumn->addWidget(labelled(QStringLiteral("Invoice number"), field(QStringLiteral("invoice-number-field"), 0)));
    QLineEdit* date = field(QStringLiteral("invoice-date-field"), 0);
    // The date comes from the calendar or a read invoice and not from the keyboard, which keeps
    // picked dates in the one format runPickDate() writes.
    date->setReadOnly(true);
    QAction* calendar = date->addAction(posIcon(PosIcon::calendarToday), QLineEdit::TrailingPosition);
    connect(calendar, &QAction::triggered, this, [this] { m_tasks.start(runPickDate()); });
    // A read-only box sends no signal when tapped, so eventFilter() watches for the mouse release.
    date->installEventFilter(this);
    invoiceColumn->addWidget(labelled(QStringLiteral("Invoice date"), date));
    invoiceColumn->addWidget(labelled(QStringLiteral("Invoice total") + QStringLiteral(" ($)"),
                                      field(QStringLiteral("invoice-total-field"), 2)));
    // Two boxes side by side, tops level, with their help in one line under both so it wraps on
    // the page's width rather than half of it.
    const auto pair = [&invoiceColumn](QWidget* first, QWidget* second, const QString& help) {
        // The lambda holds invoiceColumn by reference, which is enough because it is called only
        // while this method runs.
        auto* row = new QHBoxLayout;
        row->addWidget(first, 1, Qt::AlignTop);
        row->addWidget(second, 1, Qt::AlignTop);
        invoiceColumn->addLayout(row);
        invoiceColumn->addWidget(stockScreenText(help, TextRole::bodySmall, TextTone::muted));
    };
    QLineEdit* freightNote = field(QStringLiteral("freight-note-field"), 0);
    freightNote->setPlaceholderText(QStringLiteral("per pallet, fuel levy"));
    // The help text tells the user about a difference the code really makes: a blank box is stored
    // as no value, and 0 as a value that also appears in the equation.
    pair(labelled(QStringLiteral("Freight ($)"), field(QStringLiteral("freight-field"), 2)),
         labelled(QStringLiteral("What for"), freightNote),
         QStringLiteral("Freight blank if the docket does not say; 0 if it was free."));
    pair(labelled(QStringLiteral("Other charges ($)"), field(QStringLiteral("other-charges-field"), 2)),
         labelled(taxLabel + QStringLiteral(" as printed ($)"), field(QStringLiteral("tax-amount-field"), 2)),
         taxLabel + QStringLiteral(" blank works it out from the lines."));
    m_taxSwitch = new QPushButton(QStringLiteral("Line prices include tax"));
    m_taxSwitch->setObjectName(QStringLiteral("docket-tax-inclusive"));
    m_taxSwitch->setCheckable(true);
    m_taxSwitch->setProperty("variant", "switch");
    m_taxSwitch->setMinimumHeight(44);
    invoiceColumn->addWidget(m_taxSwitch);
    m_taxSwitchNote = stockScreenText({}, TextRole::bodySmall, TextTone::muted);
    invoiceColumn->addWidget(m_taxSwitchNote);
    // clicked comes from pressing the switch and not from setChecked(). redraw() calls
    // setChecked() on each pass, and with toggled in place of clicked that could start another
    // change and save.
    connect(m_taxSwitch, &QPushButton::clicked, this, [this](bool on) { setTaxInclusive(on); });
    QLineEdit* note = field(QStringLiteral("invoice-note-field"), 0);
    invoiceColumn->addWidget(labelled(QStringLiteral("Note"), note));
    m_invoiceBlock = new CollapsibleSection(QStringLiteral("Invoice"), invoice);
    m_invoiceBlock->setObjectName(QStringLiteral("invoice-block"));
    QFrame* invoiceCard = card(QStringLiteral("invoice-card"));
    auto* invoiceCardColumn = new QVBoxLayout(invoiceCard);
    invoiceCardColumn->setContentsMargins(12, 8, 12, 8);
    invoiceCardColumn->addWidget(m_invoiceBlock);
    listColumn->addWidget(invoiceCard);
}

void ReceiveSessionScreen::setupPosting(QVBoxLayout* column)
{
    // The note, the button, the reason for blocking and the received text are all built here;
    // redraw() chooses among them by whether there are lines and whether the delivery is received.
    m_postNote =
        stockScreenText(QStringLiteral("Saving puts these lines onto your stock and updates what each one costs you."),
                        TextRole::bodySmall, TextTone::muted);
    m_postNote->setAlignment(Qt::AlignCenter);
    column->addWidget(m_postNote);
    m_post = new QPushButton(QStringLiteral("Save delivery"));
    m_post->setObjectName(QStringLiteral("post-delivery-button"));
    m_post->setProperty("variant", "filled");
    m_post->setMinimumHeight(48);
    column->addWidget(m_post);
    connect(m_post, &QPushButton::clicked, this, [this] { postDelivery(); });
    m_blocked =
        stockScreenText(QStringLiteral("Add what arrived before saving: scan a barcode or search for the item."),
                        TextRole::bodySmall, TextTone::muted, QStringLiteral("post-delivery-blocked-reason"));
    m_blocked->setAlignment(Qt::AlignCenter);
    column->addWidget(m_blocked);
    m_received =
        stockScreenText({}, TextRole::bodyMedium, TextTone::statusPass, QStringLiteral("post-delivery-received"));
    m_received->setAlignment(Qt::AlignCenter);
    column->addWidget(m_received);
}

void ReceiveSessionScreen::watchDelivery()
{
    // Watching the provider for this id brings in the delivery and also the news that loading has
    // ended, which redraw() needs to swap the spinner for the page or the not-found text.
    m_consumer.watch(purchaseFutureProvider(m_id), [this](const AsyncValue<std::optional<Purchase>>& value) {
        // Loaded once: later values (after every save) never replace the working copy.
        if (const std::optional<Purchase>* loaded = value.valueOrNull(); !m_purchase && loaded && *loaded)
            m_purchase = **loaded;
        redraw();
    });
    // Names and units on the lines come from the stock items, so a change there redraws the whole
    // page. Products matter only to the size rows in the results, so the next watch redraws just
    // those.
    m_consumer.watch(stockItemsListFutureProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(productsListFutureProvider, [this](const auto&) { redrawResults(); });
}

// Tapping the read-only date box opens the calendar.
bool ReceiveSessionScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A finger or mouse release opens the calendar only while the delivery can be edited. The
    // event is still passed on to the base class and not swallowed.
    if (watched == m_invoiceFields.value(QStringLiteral("invoice-date-field")) && event->type() == QEvent::MouseButtonRelease
        && editable())
        m_tasks.start(runPickDate());
    return QWidget::eventFilter(watched, event);
}

// Gives a null pointer for a key that was never filed, so the caller has to know the exact name.
QLineEdit* ReceiveSessionScreen::invoiceField(const QString& key) const
{
    return m_invoiceFields.value(key);
}

// The gate in front of the edits. It is false while posting, because the copy handed to the
// service must not drift from the one on screen. A coroutine that waited for a sheet has to ask
// again before it applies the answer, as the delivery may have been posted meanwhile.
bool ReceiveSessionScreen::editable() const
{
    return m_purchase && !m_purchase->isReceived() && !m_posting;
}

// Gives an empty list while the items are still loading or failed to load, so callers can't tell
// that from having no stock. The watch in watchDelivery() redraws when the items arrive.
QList<StockItem> ReceiveSessionScreen::stockItems() const
{
    const QList<StockItem>* items = m_container.read(stockItemsListFutureProvider).valueOrNull();
    return items ? *items : QList<StockItem>{};
}

// Built anew on each call from the products and stock at hand. Callers keep the result in a local
// variable for as long as they use pointers or iterators into it.
SizeGroups ReceiveSessionScreen::sizeGroups() const
{
    const QList<Product>* products = m_container.read(productsListFutureProvider).valueOrNull();
    return SizeGroups::of(products ? *products : QList<Product>{}, stockItems());
}

// Fills the invoice boxes from the delivery a single time. redraw() calls this on each pass, also
// after each keystroke; without the flag a box in use would be rewritten, turning a half-typed
// "12.5" into "12.50" and moving the cursor.
void ReceiveSessionScreen::prime()
{
    if (m_primed || !m_purchase)
        return;
    m_primed = true;
    const Purchase& delivery = *m_purchase;
    m_invoiceFields.value("invoice-number-field")->setText(delivery.invoiceNumber.value_or(QString()));
    m_invoiceFields.value("invoice-date-field")->setText(delivery.invoiceDate.value_or(QString()));
    m_invoiceFields.value("invoice-note-field")->setText(delivery.note.value_or(QString()));
    m_invoiceFields.value("freight-note-field")->setText(delivery.freightNote.value_or(QString()));
    m_invoiceFields.value("invoice-total-field")->setText(money2(delivery.invoiceTotal));
    m_invoiceFields.value("freight-field")->setText(money2(delivery.freight));
    m_invoiceFields.value("other-charges-field")->setText(money2(delivery.otherCharges));
    m_invoiceFields.value("tax-amount-field")->setText(money2(delivery.taxAmount));
}

// Brings all parts of the page in line with m_purchase and the flags for reading and posting. It
// writes to no invoice box after the first pass, which is why updateInvoice() can call it in the
// middle of typing.
void ReceiveSessionScreen::redraw()
{
    // Once a delivery is held, a provider that loads again does not bring the spinner back. When
    // loading is over and there is still no delivery, the not-found text shows.
    const bool loading = !m_purchase && m_container.read(purchaseFutureProvider(m_id)).isLoading();
    m_loading->setVisible(!m_purchase && loading);
    m_notFound->setVisible(!m_purchase && !loading);
    m_center->setVisible(m_purchase.has_value());
    if (!m_purchase)
        return;
    prime();
    const Purchase& delivery = *m_purchase;
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    const QString taxLabel = site && *site ? (*site)->settings.taxLabel : QStringLiteral("GST");
    const double defaultRate = m_container.read(taxRatesProvider).defaultRate();
    const bool received = delivery.isReceived();
    const QTimeZone zone = m_container.read(clockProvider).timeZone();

    QMenu* menu = m_menu->menu();
    // The entries are rebuilt each time because posting turns an open delivery into a received
    // one: before it the menu can discard, afterwards it can print labels. clear() also deletes
    // the old actions and with them their connections.
    menu->clear();
    if (received) {
        QAction* labels = menu->addAction(QStringLiteral("Print labels"));
        labels->setObjectName(QStringLiteral("receive-labels"));
        labels->setData(QStringLiteral("tickets"));
        connect(labels, &QAction::triggered, this, [this] { printLabels(); });
    } else {
        QAction* discardAction = menu->addAction(QStringLiteral("Discard delivery"));
        discardAction->setObjectName(QStringLiteral("receive-discard"));
        discardAction->setData(QStringLiteral("discard"));
        connect(discardAction, &QAction::triggered, this, [this] { discard(); });
    }
    m_menu->show();

    m_title->setText(deliveryTitle(delivery));
    m_subtitle->setText(QStringLiteral("Started ") + deliveryTime(delivery.startedAt, zone) + QStringLiteral(" · ")
                        + countOf(delivery.lines.size(), QStringLiteral("line")));
    m_total->setText(money.format(delivery.total()));
    m_checkRow->setDelivery(delivery);
    const bool hasLines = !delivery.lines.isEmpty();
    m_equation->setVisible(hasLines);
    m_equation->setText(hasLines ? invoiceEquation(delivery, taxLabel, defaultRate, money) : QString());
    // Without lines there is nothing worked out to set against the invoice, so an invoice total
    // typed first does not show up as a large gap.
    const std::optional<VarianceLine> variance = hasLines ? invoiceVarianceLine(delivery, defaultRate, money) : std::nullopt;
    m_variance->setVisible(variance.has_value());
    if (variance) {
        m_variance->setText(variance->text);
        // Weight and colour are set on both outcomes, so a variance that has been put right drops
        // its bold red again.
        setTextRole(m_variance, TextRole::bodySmall, variance->apart ? TextTone::danger : TextTone::muted,
                    variance->apart ? std::optional(QFont::DemiBold) : std::nullopt);
    }

    m_search->setEnabled(!received);
    // The button is off while an invoice is being read, so a second reading can't start beside the
    // first. A received delivery takes no more lines and switches off the search, this button and
    // the invoice block.
    m_read->setEnabled(!received && !m_reading);
    m_readingRow->setVisible(m_reading);
    m_readError->setVisible(m_readErrorText.has_value());
    m_readError->setText(m_readErrorText.value_or(QString()));
    m_invoiceBlock->setEnabled(!received);
    m_taxSwitch->setChecked(delivery.taxInclusive);
    m_taxSwitchNote->setText(delivery.taxInclusive
                                 ? QStringLiteral("The costs you type are what the docket prints.")
                                 : QStringLiteral("The costs you type are before tax, which is how most wholesalers quote."));

    m_postNote->setVisible(hasLines && !received);
    m_post->setVisible(!received);
    // A delivery needs at least one line to be posted. While posting runs, the button shows "…"
    // and can't be pressed.
    m_post->setEnabled(hasLines && !m_posting);
    m_post->setText(m_posting ? QStringLiteral("…") : QStringLiteral("Save delivery"));
    m_blocked->setVisible(!hasLines && !received);
    m_received->setVisible(received);
    if (received)
        m_received->setText(QStringLiteral("Received ") + deliveryTime(delivery.receivedAt.value_or(QString()), zone));
    redrawLines();
    redrawLeftOver();
    redrawResults();
}

// Rebuilds the rows from the working copy. The list is walked from its end, so the line added last
// stands on top.
void ReceiveSessionScreen::redrawLines()
{
    if (!m_purchase)
        return;
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    // The tolerance is a percentage, 5 when no site is known.
    const double tolerance = site && *site ? (*site)->settings.costChangeTolerancePct : 5;
    // Indexed by id once, so that a long delivery does not search the whole stock for each of its
    // lines.
    QHash<QString, StockItem> byId;
    for (const StockItem& item : stockItems())
        byId.insert(item.id, item);
    QList<StockRowLook> rows;
    for (auto it = m_purchase->lines.crbegin(); it != m_purchase->lines.crend(); ++it) {
        const PurchaseLine& line = *it;
        const auto found = byId.constFind(line.itemId);
        const bool known = found != byId.constEnd();
        // Without the stock item there is no unit to format with, so the bare base quantity is
        // shown. Such a row also has the item id as its title and can't be tapped.
        QString quantity = known ? Units::format(found->baseUnit, line.qtyBase, found->displayUnit) : quantityText(line.qtyBase);
        // A line entered by the pack leads with the packs and puts the base quantity in brackets:
        // packQty 2 of "Carton" with 24 in base units reads "2 × Carton (…)", with the 24 inside.
        if (line.packQty && line.packName)
            quantity = quantityText(*line.packQty) + QStringLiteral(" × ") + *line.packName + QStringLiteral(" (") + quantity
                       + QLatin1Char(')');
        if (line.posted)
            quantity += QStringLiteral(" · In stock");
        StockRowLook row{.key = kPurchaseLinePrefix + line.id,
                         .title = known ? found->name : line.itemId,
                         .subtitle = quantity,
                         .tappable = known && editable()};
        // A line without a cost shows no amount, so that it is not mistaken for one costing
        // nothing.
        if (line.unitCost)
            row.figures = {RowText{money.format(*line.unitCost * line.qtyBase), RowTone::ink, true}};
        const std::optional<double> fraction = m_purchase->costChangeFractionOf(line);
        // Only rises are marked, from the tolerance upwards: at 5 the limit is 0.05, so a rise of
        // 0.05 shows "+5%" and one of 0.04 shows nothing. The test for above zero keeps unchanged
        // costs unmarked when the tolerance is 0, and the small margin lets a rise right on the
        // limit count.
        if (fraction && *fraction > 0 && *fraction >= tolerance / 100 - 1e-9)
            row.figuresBelow = {RowText{QStringLiteral("+") + QString::number(std::llround(*fraction * 100)) + QLatin1Char('%'),
                                        RowTone::danger, true}};
        rows.append(row);
    }
    m_lines->setRows(rows);
    m_lines->updateGeometry();
}

// Shows up to three size groups, then up to eight single items, each sorted by name without regard
// to case. A blank search or a delivery that can't be edited gives no rows, which hides the list.
void ReceiveSessionScreen::redrawResults()
{
    const QString q = m_query.trimmed().toLower();
    QList<StockRowLook> rows;
    if (!q.isEmpty() && editable()) {
        const SizeGroups groups = sizeGroups();
        // These point into groups, so groups must stay alive and unchanged until the rows are
        // built.
        QList<const SizeGroup*> matchedGroups;
        for (const SizeGroup& group : groups.byProduct)
            if (group.product.name.toLower().contains(q))
                matchedGroups.append(&group);
        std::sort(matchedGroups.begin(), matchedGroups.end(), [](const SizeGroup* a, const SizeGroup* b) {
            return a->product.name.toLower() < b->product.name.toLower();
        });
        for (int i = 0; i < matchedGroups.size() && i < 3; ++i)
            rows.append(StockRowLook{.key = kReceiveSizesPrefix + matchedGroups[i]->product.id,
                                     .title = matchedGroups[i]->product.name + QStringLiteral(", all sizes"),
                                     .icon = PosIcon::gridOn});
        QList<StockItem> items;
        const std::optional<QString>& supplierId = m_purchase->supplierId;
        for (const StockItem& item : stockItems()) {
            // An item whose id is the key of a size group is received by size, so it gets no row
            // of its own here. runResolve() follows the same rule and opens the grid when such an
            // item is scanned.
            if (groups.byProduct.contains(item.id))
                continue;
            // The supplier's own code finds an item as well, but only if the delivery names a
            // supplier, because a code means something only together with the supplier who uses
            // it.
            if (item.name.toLower().contains(q) || (supplierId && item.hasSupplierCode(*supplierId, q)))
                items.append(item);
        }
        std::sort(items.begin(), items.end(),
                  [](const StockItem& a, const StockItem& b) { return a.name.toLower() < b.name.toLower(); });
        for (int i = 0; i < items.size() && i < 8; ++i)
            rows.append(StockRowLook{.key = kItemPrefix + items[i].id, .title = items[i].name});
    }
    m_results->setRows(rows);
    m_results->setVisible(!rows.isEmpty());
    m_results->updateGeometry();
}

// At most six rows are shown, and the rest become a count: with nine left there are six rows and
// "and 3 more". The heading counts them all.
void ReceiveSessionScreen::redrawLeftOver()
{
    m_leftCard->setVisible(!m_invoiceLeft.isEmpty());
    m_leftHeading->setText(QStringLiteral("Still on the invoice: ") + QString::number(m_invoiceLeft.size()));
    QList<StockRowLook> rows;
    for (int i = 0; i < m_invoiceLeft.size() && i < 6; ++i) {
        const InvoiceLine& line = m_invoiceLeft[i];
        // The number in the key is the position in m_invoiceLeft, which the tap handler uses to
        // take the line out. The rows must therefore keep the order of that list.
        rows.append(StockRowLook{.key = kLeftPrefix + QString::number(i), .title = line.label(),
                                 .subtitle = line.code ? QStringLiteral("Code ") + *line.code : QString()});
    }
    m_left->setRows(rows);
    m_left->updateGeometry();
    // The text below is worked out in any case, but with six or fewer left it stays hidden.
    m_leftMore->setVisible(m_invoiceLeft.size() > 6);
    m_leftMore->setText(QStringLiteral("and ") + QString::number(m_invoiceLeft.size() - 6) + QStringLiteral(" more"));
}

// Every change: shown at once, then saved. Saves of one delivery run in turn, and an answer
// replaces the working copy only while nothing changed since its save began.
void ReceiveSessionScreen::change(Purchase next)
{
    // The copy and the revision have to be in place before save() starts, since save() notes the
    // revision and sends m_purchase as it finds them.
    m_purchase = std::move(next);
    ++m_revision;
    redraw();
    m_tasks.start(save());
}

// Stores the working copy and takes over what the repository returns, unless it is out of date. If
// revision 4 is sent and a keystroke makes it 5 before the answer comes, the answer is dropped,
// because taking it would undo the typing. Revision 5 reaches the store with its own save.
QCoro::Task<void> ReceiveSessionScreen::save()
{
    const CancellationToken alive = m_tasks.token();
    const quint64 startedAt = m_revision;
    PurchasesRepository& deliveries = m_container.read(purchasesRepositoryProvider);
    Purchase stored = co_await deliveries.save(*m_purchase);
    // alive is tested first on purpose: once the page is gone, m_revision must not be read.
    if (!alive || m_revision != startedAt)
        co_return;
    m_purchase = std::move(stored);
    redraw();
}

void ReceiveSessionScreen::resolveCode(const QString& code)
{
    if (!editable())
        return;
    m_tasks.start(runResolve(code.trimmed()));
}

// The code is taken by value because the coroutine outlives the call that started it. Scanning and
// typing both end up here.
QCoro::Task<void> ReceiveSessionScreen::runResolve(QString code)
{
    if (code.isEmpty() || !m_purchase)
        co_return;
    const CancellationToken alive = m_tasks.token();
    const QList<StockItem> items = stockItems();
    // The supplier's code is tried before the general lookup. It decides only if exactly one item
    // has it; with none, or with two or more, the code goes on to the scan resolver instead of
    // guessing.
    if (const std::optional<QString>& supplierId = m_purchase->supplierId) {
        QList<StockItem> coded;
        for (const StockItem& item : items)
            if (item.hasSupplierCode(*supplierId, code))
                coded.append(item);
        if (coded.size() == 1) {
            openLineEntry(coded.first());
            co_return;
        }
    }
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    const ScanResult result = co_await m_container.read(scanResolverProvider)
                                  .resolve(code, site && *site ? std::optional((*site)->id) : std::nullopt);
    // The page may have closed during the lookup, and everything below opens something on it.
    if (!alive)
        co_return;
    if (const auto* item = std::get_if<ScanItem>(&result)) {
        const SizeGroups groups = sizeGroups();
        // A scanned item that belongs to a size group opens the grid for all its sizes. Any other
        // opens the line sheet, with the pack the barcode stands for, if there is one.
        if (const auto group = groups.byProduct.constFind(item->item.id); group != groups.byProduct.constEnd())
            receiveSizes(*group);
        else
            openLineEntry(item->item, item->pack);
    } else if (const auto* recipe = std::get_if<ScanRecipeProduct>(&result)) {
        // A product made from ingredients is not received itself, so the message sends the user to
        // its ingredients and adds nothing.
        SnackBar::showOn(this, recipe->product.name + QStringLiteral(" is made from ")
                                   + countOf(recipe->product.consumes.size(), QStringLiteral("ingredient"))
                                   + QStringLiteral("; receive those instead."));
    } else if (const auto* unknown = std::get_if<ScanUnknown>(&result)) {
        co_await showUnknownBarcodeSheet(this, unknown->code, &m_container.read(appRouterProvider));
    }
}

void ReceiveSessionScreen::openLineEntry(const StockItem& item, std::optional<StockPack> pack)
{
    if (!editable())
        return;
    m_tasks.start(runLineEntry(item, std::move(pack)));
}

// Item and pack are held by value, since the list they came from may be replaced while the sheet
// is open.
QCoro::Task<void> ReceiveSessionScreen::runLineEntry(StockItem item, std::optional<StockPack> pack)
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<PurchaseLine> line =
        co_await showDeliveryLineSheet(this, m_container, DeliveryLineInputs{item, std::move(pack), *m_purchase});
    // No line means the sheet was closed without one, and the delivery stays as it was.
    if (!alive || !line)
        co_return;
    addLine(*line, item.baseUnit);
}

// Adds the line to the delivery as it is now and not as it was when the sheet opened, so changes
// made in between are kept. It asks editable() again for the same reason.
void ReceiveSessionScreen::addLine(const PurchaseLine& line, BaseUnit unit)
{
    if (!editable())
        return;
    Purchase next = m_purchase->withLine(line);
    // For a pack of something not counted in eaches, the delivery takes over from the line whether
    // the price was by the outer. If a line priced by the outer arrives while the flag is false,
    // the flag becomes true. Items counted in eaches, and lines without a pack, leave it alone.
    if (line.packName && unit != BaseUnit::each && line.pricedByOuter != next.catchWeightByOuter)
        next = next.copyWith({.catchWeightByOuter = line.pricedByOuter});
    // clear() sends no textEdited, so the query is emptied as well. Both happen before change(),
    // whose redraw then hides the results.
    m_search->clear();
    m_query.clear();
    change(std::move(next));
}

void ReceiveSessionScreen::receiveSizes(const SizeGroup& group)
{
    if (!editable())
        return;
    m_tasks.start(runSizes(group));
}

// Takes the group by value: the callers pass a reference into a local SizeGroups that is gone by
// the time the grid closes.
QCoro::Task<void> ReceiveSessionScreen::runSizes(SizeGroup group)
{
    const CancellationToken alive = m_tasks.token();
    QSet<QString> ids;
    for (const StockItem& item : group.items)
        ids.insert(item.id);
    // Noted before the grid opens, because the hint shown there tells the user whether to type
    // costs with or without tax. The answer is then read on the same terms.
    const bool inclusive = m_purchase->taxInclusive;
    const std::optional<SizeGridResult> result = co_await showSizeGrid(
        this, QStringLiteral("Add to delivery"), group.product, ids, QStringLiteral("Receive ") + group.product.name,
        SizeGridOptions{.askCost = true,
                        .costHint = inclusive ? QStringLiteral("Including tax, as on the docket. Leave blank to use each size's own cost.")
                                              : QStringLiteral("Leave blank to use each size's own cost.")});
    // The grid may stay open for a while, so besides the page and the answer, the right to edit is
    // checked again.
    if (!alive || !result || !editable())
        co_return;
    const double defaultRate = m_container.read(taxRatesProvider).defaultRate();
    QList<PurchaseLine> made;
    QStringList missing;
    // Sizes with no quantity are skipped, and so are answers for an id that is not in the group.
    for (auto it = result->qty.constBegin(); it != result->qty.constEnd(); ++it) {
        if (it.value() <= 0)
            continue;
        const auto item = std::find_if(group.items.begin(), group.items.end(), [&](const StockItem& i) { return i.id == it.key(); });
        if (item == group.items.end())
            continue;
        const double rate = item->taxRate.value_or(defaultRate);
        const std::optional<double> was = item->unitCost();
        std::optional<double> cost = result->costEach;
        // A typed cost applies to each size as it stands. Left blank, the size's own cost is used,
        // with tax added on an inclusive delivery: 2.00 at 10% goes in as 2.20, so it is on the
        // same footing as typed costs.
        if (!cost && was)
            cost = inclusive ? *was * (1 + rate / 100) : *was;
        if (!cost) {
            missing.append(item->name);
            continue;
        }
        // Each size becomes a line with a new id. wasCost keeps the item's cost from before this
        // delivery, without the tax added above.
        made.append(PurchaseLine{.id = idGen8(), .itemId = item->id, .qtyBase = it.value(), .unitCost = cost, .wasCost = was,
                                 .taxRate = rate, .pricedByOuter = false});
    }
    // One size without a cost stops the whole batch. Adding the others would leave the user to
    // work out which sizes had gone in, so nothing is added until a cost is given.
    if (!missing.isEmpty()) {
        SnackBar::showOn(this, QStringLiteral("No cost yet for ") + missing.join(QStringLiteral(", "))
                                   + QStringLiteral(". Type a cost each."));
        co_return;
    }
    if (made.isEmpty())
        co_return;
    // The lines are gathered on one copy and passed to change() together, which makes a single
    // revision and a single save.
    Purchase next = *m_purchase;
    for (const PurchaseLine& line : made)
        next = next.withLine(line);
    m_search->clear();
    m_query.clear();
    change(std::move(next));
}

// A line can already be posted on an open delivery when an earlier posting stopped halfway. Taking
// it off would leave its stock without the delivery it came from, so it is refused with a message.
void ReceiveSessionScreen::removeLine(const QString& lineId)
{
    if (!editable())
        return;
    for (const PurchaseLine& line : m_purchase->lines)
        if (line.id == lineId && line.posted) {
            SnackBar::showOn(this, QStringLiteral("That line is already in stock, so it stays on this delivery."));
            return;
        }
    change(m_purchase->withoutLine(lineId));
}

// Asks only for a loaded delivery and not for editable(), so a check can also be linked after the
// delivery has been received.
void ReceiveSessionScreen::linkCheck(const QString& entryId)
{
    if (!m_purchase)
        return;
    change(m_purchase->copyWith({.checkEntryId = [entryId] { return std::optional<QString>(entryId); }}));
}

// Reads all the invoice boxes into the working copy, not just the one being typed in. Each box
// must therefore match the copy at all times: a value set on m_purchase alone would be overwritten
// by the old box text at the next keystroke.
void ReceiveSessionScreen::updateInvoice()
{
    if (!editable())
        return;
    const auto text = [this](const char* key) { return m_invoiceFields.value(QString::fromLatin1(key))->text(); };
    m_purchase = m_purchase->copyWith({.invoiceNumber = textOf(text("invoice-number-field")),
                                       .invoiceDate = textOf(text("invoice-date-field")),
                                       .invoiceTotal = numberOf(text("invoice-total-field")),
                                       .freight = numberOf(text("freight-field")),
                                       .freightNote = textOf(text("freight-note-field"), true),
                                       .otherCharges = numberOf(text("other-charges-field")),
                                       .taxAmount = numberOf(text("tax-amount-field")),
                                       .note = textOf(text("invoice-note-field"))});
    // Raising the revision here, without a save, makes the answer of a save already under way
    // count as out of date. saveInvoice() follows when the box is left.
    ++m_revision;
    redraw();
}

void ReceiveSessionScreen::saveInvoice()
{
    if (!editable())
        return;
    m_tasks.start(save());
}

void ReceiveSessionScreen::setTaxInclusive(bool on)
{
    if (!editable())
        return;
    change(m_purchase->copyWith({.taxInclusive = on}));
}

QCoro::Task<void> ReceiveSessionScreen::runPickDate()
{
    if (!editable())
        co_return;
    const CancellationToken alive = m_tasks.token();
    const QDate today = m_container.read(clockProvider).now().date();
    // The calendar opens on the date in the box if it reads as an ISO date. A blank box, or a date
    // an invoice printed another way, opens it on today.
    const QDate typed = QDate::fromString(m_invoiceFields.value("invoice-date-field")->text(), Qt::ISODate);
    // Days from 1 January of last year up to today can be picked, so an invoice can't be dated in
    // the future here.
    const std::optional<QDate> picked =
        co_await pickDay(this, typed.isValid() ? typed : today, QDate(today.year() - 1, 1, 1), today,
                         QStringLiteral("invoice-date-picker"));
    if (!alive || !picked)
        co_return;
    // setText() triggers neither of the box's signals, so both steps are called by hand.
    // updateInvoice() comes first because saveInvoice() sends whatever m_purchase holds.
    m_invoiceFields.value("invoice-date-field")->setText(picked->toString(QStringLiteral("yyyy-MM-dd")));
    updateInvoice();
    saveInvoice();
}

// ---- reading an invoice ----

void ReceiveSessionScreen::readInvoice()
{
    // editable() doesn't cover a reading in progress, so m_reading is tested beside it.
    if (!editable() || m_reading)
        return;
    m_tasks.start(runRead());
}

QCoro::Task<void> ReceiveSessionScreen::runRead()
{
    const CancellationToken alive = m_tasks.token();
    // The supplier and the tax setting are those from the moment of the press and are used for the
    // reading and matching. The confirmed result is later merged into the current delivery, so
    // lines added during the reading are not lost.
    const Purchase pressed = *m_purchase;
    // No file is asked for that could only be refused.
    m_readErrorText = aiEntryNotSetUp(m_container);
    if (m_readErrorText) {
        redraw();
        co_return;
    }
    const QStringList files = co_await m_container.read(pickInvoiceFilesProvider)(this);
    // An empty list means the dialog was cancelled, which is not an error.
    if (!alive || files.isEmpty())
        co_return;
    QList<ChatAttachment> attachments;
    qint64 bytes = 0;
    try {
        // The files are attached in the order they were picked. If one can't be opened, the whole
        // reading stops, since an invoice with a page missing would look complete.
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw AppException(QStringLiteral("Could not open ") + QFileInfo(path).fileName());
            QByteArray content = file.readAll();
            if (path.toLower().endsWith(QStringLiteral(".pdf"))) {
                attachments.append(ChatAttachment{.kind = QStringLiteral("pdf"), .mediaType = QStringLiteral("application/pdf"),
                                                  .bytes = std::move(content)});
            } else {
                // Shrinking waits as well, so the page is checked again before the next file. What
                // comes back is sent as JPEG whatever type was picked.
                QByteArray shrunk = co_await shrinkForAi(std::move(content));
                if (!alive)
                    co_return;
                attachments.append(ChatAttachment{.kind = QStringLiteral("image"), .mediaType = QStringLiteral("image/jpeg"),
                                                  .bytes = std::move(shrunk)});
            }
            // Counts what will be sent, so photos are measured after shrinking and PDFs at full
            // size.
            bytes += attachments.last().bytes.size();
        }
    } catch (...) {
        if (!alive)
            co_return;
        // An unreadable pick says why, as a failed reading does.
        m_readErrorText = failureAfterLead(QStringLiteral("The invoice could not be read: "), std::current_exception());
        redraw();
        co_return;
    }
    if (!alive)
        co_return;
    // The limit applies to all files together, so several files that would each fit can still be
    // refused as a set.
    if (bytes > kInvoiceReadBudget) {
        m_readErrorText = QStringLiteral("That is too big to read in one go. Take a photo of each page instead.");
        redraw();
        co_return;
    }
    if (attachments.isEmpty())
        co_return;
    // Set only now, when the files are ready, so an earlier return has no flag to reset. From here
    // on each way out has to clear it, or the page would show the progress bar for good and refuse
    // another reading.
    m_reading = true;
    m_readErrorText.reset();
    redraw();
    InvoiceFile invoice;
    try {
        invoice = co_await m_container.read(invoiceReaderProvider).read(attachments, pressed.supplier);
    } catch (const InvoiceReadException& failure) {
        // The token guards the members here too: a reading that fails after the page has closed
        // must not touch them. This kind of failure brings its own wording, while the next handler
        // puts a lead in front of whatever it caught.
        if (alive) {
            m_reading = false;
            m_readErrorText = failure.userMessage();
            redraw();
        }
        co_return;
    } catch (...) {
        if (alive) {
            m_reading = false;
            m_readErrorText =
                failureAfterLead(QStringLiteral("The invoice could not be read: "), std::current_exception());
            redraw();
        }
        co_return;
    }
    if (!alive)
        co_return;
    m_reading = false;
    redraw();
    // Matching is given the tax setting, the tax rates and the supplier along with the stock, and
    // its result is only a proposal. Nothing enters the delivery until the check sheet is
    // confirmed.
    const QList<InvoiceLineMatch> matches = matchInvoice(invoice, pressed.taxInclusive, stockItems(),
                                                         m_container.read(taxRatesProvider), pressed.supplierId);
    const std::optional<QList<InvoiceLineMatch>> confirmed =
        co_await showInvoiceCheckSheet(this, invoice, matches, m_container.read(currencyFormatterProvider));
    // A sheet closed without confirming leaves the delivery unchanged. The invoice is not kept, so
    // it would have to be read again.
    if (!alive || !confirmed || !editable())
        co_return;
    const Purchase next = withInvoice(*m_purchase, invoice, *confirmed);
    // prime() fills the boxes only once, so the merged values are written into them here.
    // Otherwise the next keystroke in any box would make updateInvoice() read the old texts and
    // wipe what the invoice supplied.
    m_invoiceFields.value("invoice-number-field")->setText(next.invoiceNumber.value_or(QString()));
    m_invoiceFields.value("invoice-date-field")->setText(next.invoiceDate.value_or(QString()));
    if (next.invoiceTotal)
        m_invoiceFields.value("invoice-total-field")->setText(money2(next.invoiceTotal));
    if (next.taxAmount)
        m_invoiceFields.value("tax-amount-field")->setText(money2(next.taxAmount));
    if (next.freight)
        m_invoiceFields.value("freight-field")->setText(money2(next.freight));
    // The left-over list is replaced and not added to, so it refers to the invoice read last. The
    // redraw inside change() then shows it.
    m_invoiceLeft.clear();
    for (const InvoiceLineMatch& match : *confirmed)
        if (!countsAsTicked(match))
            m_invoiceLeft.append(match.line);
    change(next);
}

// ---- posting ----

void ReceiveSessionScreen::postDelivery()
{
    // An empty delivery is refused here as well as by the disabled button.
    if (!editable() || m_posting || m_purchase->lines.isEmpty())
        return;
    m_tasks.start(runPost());
}

QCoro::Task<void> ReceiveSessionScreen::runPost()
{
    const CancellationToken alive = m_tasks.token();
    // This copy goes to the duplicate check, the cost comparison and the posting, so all three
    // judge the same delivery.
    Purchase delivery = *m_purchase;
    // Held from the first press, so a second press before the duplicate check answers posts nothing.
    m_posting = true;
    redraw();
    const bool goOn = co_await confirmNotADuplicate(delivery);
    if (!alive)
        co_return;
    // "Go back" lifts the posting flag again, which makes the delivery editable with nothing
    // booked.
    if (!goOn) {
        m_posting = false;
        redraw();
        co_return;
    }
    ReceivingService& receiving = m_container.read(receivingServiceProvider);
    try {
        // The order matters: posting updates what the items cost, so the comparison with the old
        // costs has to be made before it.
        const QList<CostChange> changes = co_await receiving.costChanges(delivery);
        if (!alive)
            co_return;
        // The service stores the received delivery: a page closed meanwhile changes nothing of it.
        Purchase saved = co_await receiving.post(delivery);
        if (!alive)
            co_return;
        // Raising the revision makes the answer of a save still under way count as out of date, so
        // it can't put the unreceived copy back over the received one.
        m_purchase = saved;
        ++m_revision;
        redraw();
        // The summary is awaited with the posting flag still set. It may leave this page, so the
        // token is tested again below before the flag is cleared.
        co_await showSummary(saved, changes);
    } catch (...) {
        if (!alive)
            co_return;
        // The lines it booked before it stopped stay as booked.
        if (std::optional<Purchase> stored = m_container.read(purchasesLocalRepositoryProvider).fetchOne(delivery.id)) {
            // The stored copy brings the posted marks of the lines that went through, which
            // redrawLines() shows as "In stock" and removeLine() respects. If nothing is stored,
            // the copy on screen stays.
            m_purchase = std::move(*stored);
            ++m_revision;
        }
        SnackBar::showOn(this,
                         staffSentence(std::current_exception(), QStringLiteral("The delivery could not be posted."),
                                       lcInventory()),
                         SnackBar::Tone::danger);
    }
    if (!alive)
        co_return;
    m_posting = false;
    redraw();
}

// True means go on with posting. It asks the user only when an earlier receipt is found; without
// an invoice number, or without a match, it goes on silently.
QCoro::Task<bool> ReceiveSessionScreen::confirmNotADuplicate(Purchase delivery)
{
    const QString number = delivery.invoiceNumber.value_or(QString()).trimmed();
    if (number.isEmpty())
        co_return true;
    const CancellationToken alive = m_tasks.token();
    QList<Purchase> recent;
    try {
        recent = co_await m_container.read(purchasesRepositoryProvider).recent();
    } catch (...) {
        // If the recent deliveries can't be fetched, posting goes on without the check: it is a
        // reminder and must not keep goods from being booked in.
        co_return true;
    }
    const std::optional<Purchase> earlier = duplicateOf(delivery, recent);
    // True for a closed page starts no posting, because runPost() tests its own token before it
    // looks at this answer.
    if (!earlier || !alive)
        co_return true;
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    // The received time is preferred, then the started time. If neither can be read, the message
    // says "an earlier date".
    std::optional<QDateTime> when = localTime(earlier->receivedAt, zone);
    if (!when)
        when = localTime(earlier->startedAt, zone);
    const QString supplier = delivery.supplier.value_or(QString()).trimmed();
    const std::optional<bool> answer = co_await showAlertDialog(
        this, QStringLiteral("Received this one already?"),
        QStringLiteral("Invoice ") + number + QStringLiteral(" from ")
            + (supplier.isEmpty() ? QStringLiteral("this supplier") : supplier) + QStringLiteral(" was received on ")
            + (when ? formatDateTime(*when) : QStringLiteral("an earlier date")) + QStringLiteral(". Post anyway?"),
        QStringLiteral("Go back"), QStringLiteral("Post anyway"), [](AlertDialog& dialog) {
            dialog.setObjectName(QStringLiteral("duplicate-docket-warning"));
            dialog.defaultButton()->setObjectName(QStringLiteral("duplicate-docket-post-anyway"));
        });
    // Closing the dialog without choosing gives no value, which is not equal to true and so counts
    // as going back.
    co_return answer == true;
}

// Shows what was received, the prices that moved and any unusual freight, then leaves the page.
// The arguments are copies, since the dialog stays open long after the call.
QCoro::Task<void> ReceiveSessionScreen::showSummary(Purchase posted, QList<CostChange> changes)
{
    const CancellationToken alive = m_tasks.token();
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    const double tolerance = site && *site ? (*site)->settings.costChangeTolerancePct : 5;
    const double defaultRate = m_container.read(taxRatesProvider).defaultRate();
    QList<Purchase> others;
    // The delivery just posted is left out, or its own freight would pull the usual share towards
    // itself. If the recent list hasn't loaded, there is nothing to compare with.
    if (const QList<Purchase>* recent = m_container.read(recentPurchasesFutureProvider).valueOrNull())
        for (const Purchase& delivery : *recent)
            if (delivery.id != posted.id)
                others.append(delivery);
    const std::optional<QString> flag =
        freightFlag(posted, others, defaultRate, tolerance, m_container.read(clockProvider).nowUtc());
    std::optional<QString> rise;
    // Only the first item whose cost rose is kept: it decides whether the margins button appears
    // and is passed to that page.
    for (const CostChange& change : changes)
        if (change.fraction && *change.fraction > 0) {
            rise = change.itemId;
            break;
        }
    // The lambda may capture by reference because the coroutine, with its local variables, stays
    // suspended here until the dialog has been answered.
    const std::optional<bool> answer = co_await showAlertDialog(
        this, QStringLiteral("Delivery received"),
        QStringLiteral("Received ") + countOf(posted.lines.size(), QStringLiteral("line")) + QStringLiteral(", ")
            + money.format(posted.total()),
        std::nullopt, QStringLiteral("Done"), [&](AlertDialog& dialog) {
            dialog.setObjectName(QStringLiteral("receive-summary"));
            dialog.defaultButton()->setObjectName(QStringLiteral("receive-summary-done"));
            // Depends on how AlertDialog is built: its card has a vertical layout whose last entry
            // is the row of buttons. The casts are unchecked, so a change to that layout has to be
            // followed here.
            auto* column = static_cast<QVBoxLayout*>(dialog.card()->layout());
            // The position of the button row. Inserting there pushes the buttons down and at++
            // keeps the order: with three entries at starts at 2, the heading goes to 2, the first
            // change to 3, and the buttons stay last.
            int at = column->count() - 1;
            if (!changes.isEmpty()) {
                column->insertWidget(at++, stockScreenText(QStringLiteral("Prices that moved"), TextRole::titleMedium,
                                                           TextTone::ink));
                for (const CostChange& change : changes) {
                    auto* row = new QWidget;
                    row->setObjectName(QStringLiteral("receive-summary-change-") + change.itemId);
                    auto* layout = new QHBoxLayout(row);
                    layout->setContentsMargins(0, 0, 0, 0);
                    layout->addWidget(stockScreenText(change.itemName, TextRole::bodyMedium, TextTone::ink), 1);
                    QLabel* figures = stockScreenText(costChangeText(change), TextRole::bodyMedium, TextTone::ink);
                    // Only rises are red; a fall, or a change without a fraction, keeps the normal
                    // colour.
                    setTextRole(figures, TextRole::bodyMedium,
                                change.fraction && *change.fraction > 0 ? TextTone::danger : TextTone::ink, QFont::DemiBold);
                    layout->addWidget(figures);
                    column->insertWidget(at++, row);
                }
            }
            if (flag) {
                QLabel* warning = stockScreenText(*flag, TextRole::bodyMedium, TextTone::statusActionRequired,
                                                  QStringLiteral("receive-summary-freight-flag"));
                setTextRole(warning, TextRole::bodyMedium, TextTone::statusActionRequired, QFont::DemiBold);
                column->insertWidget(at++, warning);
            }
            if (rise) {
                // The last entry is still the button row, because everything above was inserted in
                // front of it.
                auto* actions = static_cast<QHBoxLayout*>(column->itemAt(column->count() - 1)->layout());
                auto* margins = new QPushButton(QStringLiteral("See what this does to margins"));
                margins->setObjectName(QStringLiteral("receive-summary-margins"));
                margins->setProperty("variant", "text");
                // Keeps Return from pressing this button, so that it stays with the default one.
                margins->setAutoDefault(false);
                actions->insertWidget(1, margins);
                // Closes the dialog with the "no" answer. No cancel button was given, so that
                // answer is free to mean "show the margins".
                QObject::connect(margins, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(AlertDialog::no); });
            }
        });
    if (!alive)
        co_return;
    Router& router = m_container.read(appRouterProvider);
    // The comparison with false leaves out a dialog that was merely dismissed, which has no value.
    // The margins page is pushed on top, so going back from it returns to the received delivery.
    if (answer == false && rise) {
        router.pushNamed(routeName(AppRoute::inventoryMargins), {}, {}, *rise);
        co_return;
    }
    // If this page is the first one there is nothing to go back to, so it stays open and shows the
    // received delivery.
    if (router.canPop())
        router.pop();
}

// ---- the menu ----

void ReceiveSessionScreen::printLabels()
{
    // Collects the item id of each line, so an item on two lines is in the list twice. The
    // products are passed along, or an empty list if they haven't loaded.
    if (!m_purchase)
        return;
    QStringList ids;
    for (const PurchaseLine& line : m_purchase->lines)
        ids.append(line.itemId);
    const QList<Product>* products = m_container.read(productsListFutureProvider).valueOrNull();
    // A false answer means no labels could be opened, and the message tells the user why nothing
    // happened.
    if (!m_container.read(openStockLabelsProvider)(ids, products ? *products : QList<Product>{}))
        SnackBar::showOn(this, QStringLiteral("Nothing on this delivery is sold as it comes, so there are no labels for it."));
}

void ReceiveSessionScreen::discard()
{
    if (!editable())
        return;
    m_tasks.start(runDiscard());
}

QCoro::Task<void> ReceiveSessionScreen::runDiscard()
{
    const CancellationToken alive = m_tasks.token();
    // The question and the discarding are both done by askAndDiscard(), which gets the token so it
    // can follow the page's life. Only a true answer leaves the page; otherwise the delivery stays
    // open for more work.
    if (!co_await askAndDiscard(this, m_container, *m_purchase, alive))
        co_return;
    Router& router = m_container.read(appRouterProvider);
    if (router.canPop())
        router.pop();
}

}  // namespace brelvo
