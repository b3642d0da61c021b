/*
 * Turns a day's journal into CSV text and names the file for it. exportJournal first checks that
 * debits and credits agree, then writes the heading and the rows, with narration and date repeated
 * on each row. Both methods are static and keep no state, so saving or sharing the text is up to
 * the caller.
 */
#include "features/accounting/services/xero_csv_exporter.h"

#include "utils/csv_text.h"
#include "utils/date_extensions.h"
#include "utils/double_extensions.h"

#include <QStringList>

#include <cmath>

namespace brelvo {

namespace {

QString isoDay(const QDateTime& date)
{
    return formatDate(date, QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

QString XeroCsvExporter::exportJournal(const DailySummaryJournal& journal, const QString& siteName)
{
    const QString day = formatDate(journal.date, QStringLiteral("dd/MM/y"));
    // Amounts are doubles, so a tiny rounding residue is let through: 0.004 passes, 0.006 throws
    // before any text is built.
    if (std::abs(journal.residual()) >= 0.005)
        throw UnbalancedJournalException(
            QStringLiteral("Refusing to export an unbalanced journal for site %1 on %2: residual %3 (debit %4, "
                           "credit %5). Fix the underlying data (or the mapping) before exporting.")
                .arg(journal.siteId, day, plainDecimal(journal.residual()), plainDecimal(journal.totalDebit()),
                     plainDecimal(journal.totalCredit())));

    QString narration = QStringLiteral("POS daily sales summary");
    if (!siteName.isEmpty())
        narration += QLatin1Char(' ') + siteName;
    narration += QLatin1Char(' ') + isoDay(journal.date);

    QString text = QStringLiteral("*Narration,*Date,Description,*AccountCode,*TaxRate,*Amount\n");
    for (const JournalLine& line : journal.lines) {
        // Anything under half a cent would print as zero at two decimals, so it gets no row: 0.004
        // is skipped, -0.01 is written.
        if (line.amount == 0 || std::abs(line.amount) < 0.005)
            continue;
        // The importer reads plain CSV: a cell is quoted only when it must be, and no formula guard
        // is added (every credit starts with "-").
        const QStringList cells{csvCell(narration),        csvCell(day),      csvCell(line.description),
                                csvCell(line.accountCode), csvCell("No GST"), csvCell(twoDecimalText(line.amount))};
        text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

QString XeroCsvExporter::fileName(const DailySummaryJournal& journal)
{
    return QStringLiteral("accounting_%1_%2.csv").arg(journal.siteId, isoDay(journal.date));
}

}  // namespace brelvo
