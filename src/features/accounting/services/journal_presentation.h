#pragma once

// What the accounting page says about a journal, as plain values.

#include "features/accounting/model/daily_summary_journal.h"
#include "features/accounting/model/journal_export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

class CurrencyFormatter;

struct JournalBadge {
    QString text;            // "4 settled"
    bool attention = false;  // in the action-required tone
    bool warning = false;    // with the warning icon
    bool operator==(const JournalBadge&) const = default;
};

// The settled count always, the other counts above 0, and last the cash-up badge.
QList<JournalBadge> badgesOf(const DailySummaryJournal& journal);
// "Balanced (debit $94.07 = credit $94.07)" or "Unbalanced — residual $0.01 (debit …, credit …)".
QString balanceTextOf(const DailySummaryJournal& journal, const CurrencyFormatter& money);
// Export needs a balanced journal with lines.
bool canExport(const DailySummaryJournal& journal);
// Why export is off; none while it is on.
std::optional<QString> exportNoteOf(const DailySummaryJournal& journal, const CurrencyFormatter& money);

// What the page shows of a day's journal; `exports` are the site's, for "Changed since export".
struct JournalPageView {
    QList<JournalBadge> badges;
    bool balanced = false;
    QString balanceText;
    QList<QStringList> rows;  // code, account, description, debit, credit; then the totals
    bool canExport = false;
    std::optional<QString> exportNote;

    static JournalPageView of(const DailySummaryJournal& journal, const QList<JournalExport>& exports,
                              const CurrencyFormatter& money);
    bool operator==(const JournalPageView&) const = default;
};

}  // namespace brelvo
