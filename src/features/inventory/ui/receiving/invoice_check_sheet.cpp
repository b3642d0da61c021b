/*
 * Builds the sheet that shows a read invoice line by line and hands back which lines the user left
 * ticked. showInvoiceCheckSheet puts the matches in a shared record, and the sheet edits that same
 * list through a reference: a tick writes `sure` into its match and the add button's label is
 * counted again. The two foot buttons report through one callback, which notes the answer and
 * closes the sheet; after that the coroutine goes on and returns a copy of the list, or none.
 */
#include "features/inventory/ui/receiving/invoice_check_sheet.h"

#include "common_widgets/bottom_sheet.h"
#include "core/theme/text_role.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "utils/currency_formatter.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <memory>

namespace brelvo {

// Empty text counts as missing, so separators stand only between parts that are there: no
// supplier, number 1042 and a total of 84 give "Invoice 1042 · total $84.00". With none of the
// three the result is empty and setupHeading adds no label.
QString invoiceCheckSummary(const InvoiceFile& invoice, const CurrencyFormatter& money)
{
    QStringList parts;
    if (invoice.supplier && !invoice.supplier->isEmpty())
        parts.append(*invoice.supplier);
    if (invoice.invoiceNumber && !invoice.invoiceNumber->isEmpty())
        parts.append(QStringLiteral("Invoice ") + *invoice.invoiceNumber);
    if (invoice.total)
        parts.append(QStringLiteral("total ") + money.format(*invoice.total));
    return parts.join(QStringLiteral(" · "));
}

// The pack wording needs both packName and packQty; with either missing the line is told in base
// units, from qtyBase and unitCost. A missing cost is shown as zero, and a match without an item
// goes by its itemId.
std::optional<QString> invoiceLineAdds(const InvoiceLineMatch& match, const CurrencyFormatter& money)
{
    if (!match.purchaseLine)
        return std::nullopt;
    const PurchaseLine& line = *match.purchaseLine;
    const QString name = match.item ? match.item->name : line.itemId;
    if (line.packName && line.packQty)
        return name + QStringLiteral(" · ") + InvoiceValues::num(*line.packQty) + QStringLiteral(" × ") + *line.packName
               + QStringLiteral(" at ") + money.format(line.packCost.value_or(0));
    const QString unit = match.item ? label(match.item->baseUnit) : QString();
    return name + QStringLiteral(" · ") + InvoiceValues::num(line.qtyBase) + QLatin1Char(' ') + unit + QStringLiteral(" at ")
           + money.format(line.unitCost.value_or(0));
}

// `sure` alone is not enough, because a match may be sure and yet have no purchase line to add. Of
// three matches, one sure with a line, one sure without and one unsure with a line, only the first
// counts.
bool countsAsTicked(const InvoiceLineMatch& match)
{
    return match.sure && match.purchaseLine.has_value();
}

// Zero has its own wording because the button still works then: pressing it returns the list with
// nothing ticked, which is a different answer from "Cancel".
QString invoiceAddLabel(int ticked)
{
    if (ticked == 0)
        return QStringLiteral("Keep the invoice details");
    return QStringLiteral("Add ") + QString::number(ticked) + (ticked == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

// Keeps a reference to `matches`, so that list must outlive the sheet and keep its order and size,
// as the rows find their match by index. `invoice` and `money` are read only during construction.
// recount comes last because it writes to m_add, which setupFoot makes.
InvoiceCheckSheet::InvoiceCheckSheet(const InvoiceFile& invoice, QList<InvoiceLineMatch>& matches,
                                     const CurrencyFormatter& money, std::function<void(bool)> onClose, QWidget* parent)
    : QWidget(parent), m_matches(matches)
{
    setObjectName(QStringLiteral("invoice-check-sheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(8);
    setupHeading(outer, invoice, money);
    setupLines(outer, money);
    setupFoot(outer, std::move(onClose));
    recount();
}

// What to check, and the invoice's own summary.
void InvoiceCheckSheet::setupHeading(QVBoxLayout* outer, const InvoiceFile& invoice, const CurrencyFormatter& money)
{
    outer->addWidget(stockScreenText(QStringLiteral("Check the invoice"), TextRole::titleLarge, TextTone::ink));
    const QString summary = invoiceCheckSummary(invoice, money);
    if (!summary.isEmpty()) {
        QLabel* line = stockScreenText(summary, TextRole::bodyMedium, TextTone::muted);
        line->setObjectName(QStringLiteral("invoice-check-summary"));
        outer->addWidget(line);
    }
    outer->addWidget(
        stockScreenText(QStringLiteral("Ticked lines are added to this delivery. The rest stay on the invoice for you "
                                       "to scan or search."),
                        TextRole::bodyMedium, TextTone::muted));
}

// A line each, in a list that scrolls.
void InvoiceCheckSheet::setupLines(QVBoxLayout* outer, const CurrencyFormatter& money)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    for (int i = 0; i < m_matches.size(); ++i)
        rows->addWidget(lineRow(i, money));
    // Takes up the spare height, so a few rows stay together at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);
}

// The invoice's line `i`: its tick, what it adds and what is wrong with it.
QWidget* InvoiceCheckSheet::lineRow(int i, const CurrencyFormatter& money)
{
    const InvoiceLineMatch& match = m_matches[i];
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("invoice-line-") + QString::number(i));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("invoice-line-tick-") + QString::number(i));
    tick->setChecked(countsAsTicked(match));
    // Without a purchase line the box cannot be switched, so the match keeps whatever `sure` it
    // came with. Readers of the returned list should go by countsAsTicked, not by `sure` alone.
    tick->setEnabled(match.purchaseLine.has_value());
    tick->setMinimumSize(48, 48);
    layout->addWidget(tick, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(stockScreenText(match.line.label(), TextRole::bodyLarge, TextTone::ink));
    if (const std::optional<QString> adds = invoiceLineAdds(match, money))
        texts->addWidget(stockScreenText(*adds, TextRole::bodySmall, TextTone::muted));
    if (match.problem)
        texts->addWidget(
            stockScreenText(match.item ? match.item->name + QStringLiteral(" · ") + *match.problem : *match.problem,
                            TextRole::bodySmall, TextTone::danger));
    if (match.line.unsure)
        texts->addWidget(stockScreenText(QStringLiteral("Check this: ") + *match.line.unsure, TextRole::bodySmall,
                                         TextTone::danger));
    layout->addLayout(texts, 1);
    m_ticks.append(tick);
    // Connected after setChecked, so that the starting state does not call recount while m_add is
    // still null; setupLines runs before setupFoot.
    connect(tick, &QCheckBox::toggled, this, [this, i](bool on) {
        m_matches[i].sure = on;
        recount();
    });
    return row;
}

void InvoiceCheckSheet::setupFoot(QVBoxLayout* outer, std::function<void(bool)> onClose)
{
    auto* foot = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("invoice-cancel"));
    m_cancel->setProperty("variant", "text");
    m_cancel->setMinimumHeight(48);
    m_add = new QPushButton;
    m_add->setObjectName(QStringLiteral("invoice-add"));
    m_add->setProperty("variant", "filled");
    m_add->setMinimumHeight(48);
    foot->addWidget(m_cancel);
    foot->addStretch(1);
    foot->addWidget(m_add);
    outer->addLayout(foot);
    connect(m_cancel, &QPushButton::clicked, this, [onClose] { onClose(false); });
    connect(m_add, &QPushButton::clicked, this, [onClose] { onClose(true); });
}

void InvoiceCheckSheet::recount()
{
    int ticked = 0;
    for (const InvoiceLineMatch& match : m_matches)
        ticked += countsAsTicked(match) ? 1 : 0;
    m_add->setText(invoiceAddLabel(ticked));
}

QCoro::Task<std::optional<QList<InvoiceLineMatch>>> showInvoiceCheckSheet(QWidget* screen, InvoiceFile invoice,
                                                                          QList<InvoiceLineMatch> matches,
                                                                          const CurrencyFormatter& money)
{
    struct Outcome {
        QList<InvoiceLineMatch> matches;
        bool added = false;
    };
    // Shared between this coroutine and the callback that both foot buttons hold, so the list the
    // sheet refers to lasts as long as they can be clicked.
    auto outcome = std::make_shared<Outcome>(Outcome{std::move(matches)});
    QPointer<BottomSheet> sheet = new BottomSheet(screen->window());
    sheet->setObjectName(QStringLiteral("invoice-check"));
    sheet->setContent(new InvoiceCheckSheet(invoice, outcome->matches, money, [outcome, sheet](bool added) {
        if (!sheet)
            return;
        // Set before close, since closing ends the wait below, after which `added` is read. A
        // sheet dismissed in another way leaves it false.
        outcome->added = added;
        sheet->close();
    }));
    if (!co_await openSheetUntilClosed(sheet))
        co_return std::nullopt;   // gone with its window
    if (!outcome->added)
        co_return std::nullopt;
    // Copied rather than moved out, since the sheet's content may still exist and refers to this
    // list.
    co_return QList<InvoiceLineMatch>(outcome->matches);
}

}  // namespace brelvo
