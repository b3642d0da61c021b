#include "features/accounting/services/xero_csv_exporter.h"

#include "utils/date_extensions.h"
#include "utils/double_extensions.h"

#include <QStringList>

#include <cmath>

namespace brelvo {

namespace {

// The importer reads plain CSV: only a cell that needs quoting is quoted, and no formula guard
// is added (every credit starts with "-").
QString cell(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString isoDay(const QDateTime& date)
{
    return formatDate(date, QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

QString XeroCsvExporter::exportJournal(const DailySummaryJournal& journal, const QString& siteName)
{
    const QString day = formatDate(journal.date, QStringLiteral("dd/MM/y"));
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
        if (line.amount == 0 || std::abs(line.amount) < 0.005)
            continue;
        const QStringList cells{cell(narration),          cell(day),         cell(line.description),
                                cell(line.accountCode),   cell("No GST"),    cell(twoDecimalText(line.amount))};
        text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

QString XeroCsvExporter::fileName(const DailySummaryJournal& journal)
{
    return QStringLiteral("accounting_%1_%2.csv").arg(journal.siteId, isoDay(journal.date));
}

}  // namespace brelvo
