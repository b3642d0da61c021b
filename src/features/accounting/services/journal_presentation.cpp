/*
 * Turns a journal into the texts, table rows and export state the accounting page shows.
 * `JournalPageView::of` assembles the view from the helpers above it, which can each be called
 * alone. Amounts go through the caller's formatter, and the same balance check drives both the
 * balance text and whether export is on.
 */
#include "features/accounting/services/journal_presentation.h"

#include "utils/currency_formatter.h"

#include <cmath>

namespace brelvo {

QList<JournalBadge> badgesOf(const DailySummaryJournal& journal)
{
    // Added without a check on the count, so a day with no sales still reads "0 settled".
    QList<JournalBadge> badges{{QStringLiteral("%1 settled").arg(journal.settled)}};
    const auto counted = [&badges](int count, const char* what, bool attention = false) {
        // A count of 0 adds no badge; `attention` marks the counts that call for a look.
        if (count > 0)
            badges.append({QString::number(count) + QLatin1String(what), attention});
    };
    counted(journal.excludedUnsettled, " unsettled excluded", true);
    counted(journal.excludedCancelled, " cancelled excluded");
    counted(journal.fallbackTotals, " using fallback totals", true);
    counted(journal.carveOuts, " account/voucher carve-outs");
    counted(journal.wastageEntries, " wastage entries");
    // Without a cash-up the journal's cash clearing is worked out from the payments instead of the
    // counted cash, hence the warning.
    if (journal.cashups == 0)
        badges.append({QStringLiteral("No cashup for this day"), true, true});
    else
        badges.append({QStringLiteral("%1 cashup(s)").arg(journal.cashups)});
    return badges;
}

QString balanceTextOf(const DailySummaryJournal& journal, const CurrencyFormatter& money)
{
    if (journal.isBalanced())
        return QStringLiteral("Balanced (debit %1 = credit %2)")
            .arg(money.format(journal.totalDebit()), money.format(journal.totalCredit()));
    return QStringLiteral("Unbalanced \u2014 residual %1 (debit %2, credit %3)")
        .arg(money.format(journal.residual()), money.format(journal.totalDebit()), money.format(journal.totalCredit()));
}

bool canExport(const DailySummaryJournal& journal)
{
    // A journal without lines balances at 0 = 0, so balance alone would let an empty day through.
    return journal.isBalanced() && !journal.lines.isEmpty();
}

std::optional<QString> exportNoteOf(const DailySummaryJournal& journal, const CurrencyFormatter& money)
{
    if (canExport(journal))
        return std::nullopt;
    // Tested before the imbalance text: past this point the journal has lines, so being unbalanced
    // is the one reason left.
    if (journal.lines.isEmpty())
        return QStringLiteral("Nothing to export \u2014 no settled sales this day.");
    // The sign is dropped because the residual is negative when credits are larger: -0.01 is
    // reported as an imbalance of one cent.
    return QStringLiteral("Journal is unbalanced by %1 \u2014 fix the underlying data before exporting.")
        .arg(money.format(std::abs(journal.residual())));
}

JournalPageView JournalPageView::of(const DailySummaryJournal& journal, const QList<JournalExport>& exports,
                                    const CurrencyFormatter& money)
{
    JournalPageView view;
    view.badges = badgesOf(journal);
    // Another device's export, or a correction after it.
    if (changedSinceExport(journal, exports))
        view.badges.append({.text = QStringLiteral("Changed since export"), .attention = true, .warning = true});
    view.balanced = journal.isBalanced();
    view.balanceText = balanceTextOf(journal, money);
    // Each line fills one money column and leaves the other blank; a credit is negated, so -13.04
    // shows as 13.04 under credit.
    for (const JournalLine& line : journal.lines)
        view.rows << QStringList{line.accountCode, line.accountName, line.description,
                                 line.amount > 0 ? money.format(line.amount) : QString(),
                                 line.amount < 0 ? money.format(-line.amount) : QString()};
    // An empty journal gets no totals row, so the table stays empty.
    if (!view.rows.isEmpty())
        view.rows << QStringList{QString(), QStringLiteral("Totals"), QString(), money.format(journal.totalDebit()),
                                 money.format(journal.totalCredit())};
    // The qualified name is needed because the view's own `canExport` field hides the function
    // inside this member.
    view.canExport = brelvo::canExport(journal);
    view.exportNote = exportNoteOf(journal, money);
    return view;
}

}  // namespace brelvo
