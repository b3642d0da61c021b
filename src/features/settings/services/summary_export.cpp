/*
 * Turns one SalesSummary into CSV text or a PDF, section by section in the same order: measures,
 * payments, weekdays, hours, products, categories. The CSV side first gathers rows of cells, each
 * marked as label or number, and encodes them only at the end. The PDF side draws as it goes:
 * SummaryPdfFlow keeps a vertical position that moves down with each line or row, and opens a page
 * when the next one would not fit. The CSV keeps the titles of empty lists, while the PDF leaves
 * those sections out.
 */
#include "features/settings/services/summary_export.h"

#include "utils/csv_text.h"

#include "utils/pdf_writer.h"

#include <QRegularExpression>

#include <algorithm>

namespace brelvo {

namespace {

// A leading minus may be a negative amount or the start of a formula, so the cell remembers which
// it is: -12.50 from number() goes through csvCell, while a product named -12.50 goes through
// spreadsheetTextCell.
struct SummaryCsvCell {
    QString text;
    bool typed = false;   // a name or label: one staff typed may begin like a formula

    static SummaryCsvCell label(QString text) { return {std::move(text), true}; }
    static SummaryCsvCell number(QString text) { return {std::move(text), false}; }
};

QString summaryCsvField(const SummaryCsvCell& cell)
{
    return cell.typed ? spreadsheetTextCell(cell.text) : csvCell(cell.text);
}

using SummaryCsvRow = QList<SummaryCsvCell>;

// ---- PDF ----

struct SummaryPdfTable {
    // The number of header cells sets the number of columns, so each row needs as many cells.
    QList<QStringList> header;   // each cell's lines
    QList<QStringList> rows;
};

// Draws top down on the writer it is given: m_y is the top of the free space, measured from the
// page's top edge. The writer is held by reference, so it must outlive the flow.
class SummaryPdfFlow {
public:
    static constexpr double margin = 32;

    explicit SummaryPdfFlow(PdfWriter& writer) : m_writer(writer) { newPage(); }

    // Each line takes 1.3 times its size, and its baseline lies one size below its top. The gap
    // before is added first, so a line that moves to a new page starts at the margin without it.
    void line(const QString& text, PdfFont font, double size, double before = 0, double after = 0)
    {
        m_y += before;
        room(size * 1.3);
        m_writer.drawText({margin, m_y + size}, text, font, size);
        m_y += size * 1.3 + after;
    }
    void heading(const QString& text) { line(text, PdfFont::helveticaBold, 12, 14, 4); }

    void table(const SummaryPdfTable& table)
    {
        const double width = PdfWriter::a4.width() - 2 * margin;
        const int columns = table.header.size();
        // With four columns and a width of 500, the first gets 170 and the others 110 each, so the
        // right edges fall at 202, 312, 422 and 532, the last being margin plus width. A single
        // column takes the full width and avoids dividing by zero.
        const double first = columns > 1 ? width * 0.34 : width;
        const double other = columns > 1 ? (width - first) / (columns - 1) : 0;
        const auto left = [&](int column) { return column == 0 ? margin : margin + first + other * (column - 1); };
        const auto right = [&](int column) { return column == 0 ? margin + first : left(column) + other; };
        // The tallest cell sets the row's height: a header with a two-line cell at size 9 takes 2
        // * 9 * 1.3 + 6 = 29.4. Room is made for the whole row before anything is drawn, so a page
        // break falls between rows and not inside one.
        const auto drawRow = [&](const QList<QStringList>& cells, PdfFont font, double size) {
            int lines = 1;
            for (const QStringList& cell : cells)
                lines = std::max(lines, int(cell.size()));
            const double height = lines * size * 1.3 + 6;
            room(height);
            for (int column = 0; column < cells.size(); ++column) {
                for (int l = 0; l < cells[column].size(); ++l) {
                    const QString& text = cells[column][l];
                    const double baseline = m_y + 3 + size + l * size * 1.3;
                    // Names start at the left edge; figures end at their column's right edge, so
                    // their start is found from the text's width in the same font and size.
                    const double x = column == 0 ? left(0) : right(column) - m_writer.textWidth(text, font, size);
                    m_writer.drawText({x, baseline}, text, font, size);
                }
            }
            m_y += height;
        };
        drawRow(table.header, PdfFont::helveticaBold, 9);
        m_writer.drawLine({margin, m_y}, {margin + width, m_y}, 0.5, QColor(0x99, 0x99, 0x99));
        for (const QStringList& row : table.rows) {
            QList<QStringList> cells;
            for (const QString& cell : row)
                cells.push_back({cell});
            drawRow(cells, PdfFont::helvetica, 10);
        }
    }

private:
    void newPage()
    {
        m_writer.beginPage(PdfWriter::a4);
        m_y = margin;
    }
    void room(double height)
    {
        if (m_y + height > PdfWriter::a4.height() - margin)
            newPage();
    }

    PdfWriter& m_writer;
    double m_y = margin;
};

// Naming the type makes each inner brace one cell's lines: {{QString()}, {"Amount"}} is two cells
// of one line each, the first blank above the names.
QList<QStringList> summaryPdfCells(std::initializer_list<QStringList> cells)
{
    return QList<QStringList>(cells);
}

}  // namespace

QString summaryCsv(const SalesSummary& summary, const QString& shopName)
{
    const SummaryPeriod& period = summary.period;
    QList<SummaryCsvRow> rows;
    // An empty row joins to an empty line, which parts the sections.
    const auto blank = [&rows] { rows.push_back({}); };
    rows.push_back({SummaryCsvCell::label(shopName + QStringLiteral(" sales summary")), SummaryCsvCell::label(period.label())});
    blank();
    rows.push_back({SummaryCsvCell::label(QStringLiteral("Measure")), SummaryCsvCell::label(period.label()),
                    SummaryCsvCell::label(previousLabel(period) + QStringLiteral(" (") + period.previous().label() + ")"),
                    SummaryCsvCell::label(QStringLiteral("Last year (") + period.lastYear().label() + ")")});
    for (const SummaryMeasure& measure : summaryMeasures())
        rows.push_back({SummaryCsvCell::label(measure.label),
                        SummaryCsvCell::number(summaryTwoDecimals(measure.value(summary.current))),
                        SummaryCsvCell::number(summaryTwoDecimals(measure.value(summary.previous))),
                        SummaryCsvCell::number(summaryTwoDecimals(measure.value(summary.lastYear)))});
    blank();
    rows.push_back({SummaryCsvCell::label(QStringLiteral("How customers paid")), SummaryCsvCell::label(QStringLiteral("Amount"))});
    for (const SummaryRow& row : summary.payments)
        rows.push_back({SummaryCsvCell::label(row.name), SummaryCsvCell::number(summaryTwoDecimals(row.sales))});
    blank();
    rows.push_back({SummaryCsvCell::label(QStringLiteral("Day of the week")), SummaryCsvCell::label(QStringLiteral("Sales")),
                    SummaryCsvCell::label(QStringLiteral("Number of sales")), SummaryCsvCell::label(QStringLiteral("Days traded"))});
    for (const SummaryRow& row : summary.weekdays)
        rows.push_back({SummaryCsvCell::label(row.name), SummaryCsvCell::number(summaryTwoDecimals(row.sales)),
                        SummaryCsvCell::number(QString::number(row.orders)), SummaryCsvCell::number(QString::number(row.days))});
    blank();
    rows.push_back({SummaryCsvCell::label(QStringLiteral("Hour")), SummaryCsvCell::label(QStringLiteral("Sales")),
                    SummaryCsvCell::label(QStringLiteral("Number of sales"))});
    for (const SummaryRow& row : summary.hours)
        rows.push_back({SummaryCsvCell::label(row.name), SummaryCsvCell::number(summaryTwoDecimals(row.sales)),
                        SummaryCsvCell::number(QString::number(row.orders))});
    const auto ranked = [&](const char* title, const QList<SummaryRow>& list) {
        blank();
        rows.push_back({SummaryCsvCell::label(QString::fromLatin1(title)), SummaryCsvCell::label(QStringLiteral("Sales")),
                        SummaryCsvCell::label(QStringLiteral("Quantity"))});
        for (const SummaryRow& row : list)
            rows.push_back({SummaryCsvCell::label(row.name), SummaryCsvCell::number(summaryTwoDecimals(row.sales)),
                            SummaryCsvCell::number(summaryQuantity(row.qty))});
    };
    ranked("Best sellers", summary.products);
    ranked("Category", summary.categories);

    QStringList lines;
    for (const SummaryCsvRow& row : rows) {
        QStringList fields;
        for (const SummaryCsvCell& cell : row)
            fields.push_back(summaryCsvField(cell));
        // Encoding comes before the join, since afterwards a comma in a name could not be told
        // from a separator.
        lines.push_back(fields.join(QLatin1Char(',')));
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray summaryCsvBytes(const SalesSummary& summary, const QString& shopName)
{
    // The bytes EF BB BF are the UTF-8 byte order mark, which lets spreadsheet programs recognise
    // the encoding of names with accents.
    return QByteArrayLiteral("\xEF\xBB\xBF") + summaryCsv(summary, shopName).toUtf8();
}

QString summaryFileName(const QString& shopName, const SummaryPeriod& period, const QString& extension)
{
    // Only ASCII letters, digits, space, & and - survive in the shop name: "Joe's Bar / Grill"
    // loses the apostrophe and the slash, and the last step closes the double space this leaves.
    // The period label and the extension are not filtered.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9 &-]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString name = shopName.trimmed().remove(unsafe);
    // Reached when no character survives, as with a one-word name in Cyrillic; the file name then
    // begins "Sales sales summary".
    if (name.isEmpty())
        name = QStringLiteral("Sales");
    QString joined = name + QStringLiteral(" sales summary ") + period.label() + QLatin1Char('.') + extension;
    return joined.replace(spaces, QStringLiteral(" "));
}

QByteArray summaryPdf(const SalesSummary& summary, const QString& shopName, const QByteArray& font)
{
    const SummaryPeriod& period = summary.period;
    PdfWriter writer;
    writer.setTitle(shopName + QStringLiteral(" sales summary"));
    writer.setFallbackFont(font);
    // Building the flow opens the first page, so even a summary with empty lists gives a page with
    // the title and the measures.
    SummaryPdfFlow flow(writer);
    flow.line(shopName + QStringLiteral(" sales summary"), PdfFont::helveticaBold, 18);
    flow.line(period.label(), PdfFont::helvetica, 12);
    flow.heading(QStringLiteral("At a glance"));

    SummaryPdfTable glance;
    glance.header = summaryPdfCells({{QString()},
                                     {period.label()},
                                     {previousLabel(period), period.previous().label()},
                                     {QStringLiteral("Last year"), period.lastYear().label()}});
    for (const SummaryMeasure& measure : summaryMeasures()) {
        const double current = measure.value(summary.current);
        // Shows an earlier total with the change from it to the current one in brackets, or the
        // total alone when changeText gives none.
        const auto compared = [&](const SummaryTotals& totals) {
            const double other = measure.value(totals);
            QString text = measure.format(other);
            if (const std::optional<QString> change = changeText(current, other))
                text += QStringLiteral(" (") + *change + QLatin1Char(')');
            return text;
        };
        glance.rows.push_back({measure.label, measure.format(current), compared(summary.previous), compared(summary.lastYear)});
    }
    flow.table(glance);

    if (!summary.payments.isEmpty()) {
        flow.heading(QStringLiteral("How customers paid"));
        SummaryPdfTable table;
        table.header = summaryPdfCells({{QString()}, {QStringLiteral("Amount")}});
        for (const SummaryRow& row : summary.payments)
            table.rows.push_back({row.name, summaryMoney(row.sales)});
        flow.table(table);
    }
    if (!summary.weekdays.isEmpty()) {
        flow.heading(QStringLiteral("Busiest days"));
        SummaryPdfTable table;
        table.header = summaryPdfCells({{QString()}, {QStringLiteral("Sales")}, {QStringLiteral("Number of sales")},
                                        {QStringLiteral("Days traded")}});
        for (const SummaryRow& row : summary.weekdays)
            table.rows.push_back({row.name, summaryMoney(row.sales), QString::number(row.orders), QString::number(row.days)});
        flow.table(table);
    }
    if (!summary.hours.isEmpty()) {
        flow.heading(QStringLiteral("Busiest hours"));
        SummaryPdfTable table;
        table.header = summaryPdfCells({{QString()}, {QStringLiteral("Sales")}, {QStringLiteral("Number of sales")}});
        for (const SummaryRow& row : summary.hours)
            table.rows.push_back({row.name, summaryMoney(row.sales), QString::number(row.orders)});
        flow.table(table);
    }
    // Returns before the heading, so an empty list leaves no title behind.
    const auto ranked = [&](const char* title, const QList<SummaryRow>& list) {
        if (list.isEmpty())
            return;
        flow.heading(QString::fromLatin1(title));
        SummaryPdfTable table;
        table.header = summaryPdfCells({{QString()}, {QStringLiteral("Sales")}, {QStringLiteral("Quantity")}});
        for (const SummaryRow& row : list)
            table.rows.push_back({row.name, summaryMoney(row.sales), summaryQuantity(row.qty)});
        flow.table(table);
    };
    ranked("Best sellers", summary.products);
    ranked("Categories", summary.categories);
    return writer.toPdf();
}

}  // namespace brelvo
