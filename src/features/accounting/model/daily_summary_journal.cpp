/*
 * Derives a journal's totals from its signed lines. The debit and credit sums feed the residual,
 * and the residual decides the balance check; nothing is cached, so each call walks the lines
 * again and an edited line shows at once.
 */
#include "features/accounting/model/daily_summary_journal.h"

#include "utils/double_extensions.h"

#include <cmath>

namespace brelvo {

QString JournalLine::toString() const
{
    return QStringLiteral("JournalLine(%1 %2: %3, amount: %4)")
        .arg(accountCode, accountName, description, plainDecimal(amount));
}

double DailySummaryJournal::totalDebit() const
{
    double sum = 0;
    for (const JournalLine& line : lines)
        if (line.amount > 0)
            sum += line.amount;
    return toTwoDecimals(sum);
}

double DailySummaryJournal::totalCredit() const
{
    double sum = 0;
    // Subtracting a negative amount makes the credit total positive: lines of 100, -86.96 and
    // -13.04 give 100 on both sides.
    for (const JournalLine& line : lines)
        if (line.amount < 0)
            sum -= line.amount;
    return toTwoDecimals(sum);
}

double DailySummaryJournal::residual() const
{
    // Positive when debits exceed credits, negative the other way round.
    return toTwoDecimals(totalDebit() - totalCredit());
}

bool DailySummaryJournal::isBalanced() const
{
    // The residual is already in whole cents, so 0.01 fails and 0 passes.
    return std::abs(residual()) < 0.005;
}

QString DailySummaryJournal::toString() const
{
    return QStringLiteral("DailySummaryJournal(siteId: %1, date: %2, lines: %3, settled: %4, excludedUnsettled: %5, "
                          "excludedCancelled: %6, cashups: %7, totalDebit: %8, totalCredit: %9, isBalanced: %10)")
        .arg(siteId, date.toString(Qt::ISODate))
        .arg(lines.size())
        .arg(settled)
        .arg(excludedUnsettled)
        .arg(excludedCancelled)
        .arg(cashups)
        .arg(plainDecimal(totalDebit()), plainDecimal(totalCredit()), isBalanced() ? "true" : "false");
}

}  // namespace brelvo
