#pragma once

// What a day's journal was when it was exported, kept on the site, so every device can tell a
// day whose figures moved since (a cash-up corrected after the export).

#include "features/accounting/model/daily_summary_journal.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace brelvo {

struct JournalExport {
    QDate day;
    QStringList lines;  // each line's account code and amount to the cent, in journal order

    static JournalExport of(const DailySummaryJournal& journal);
    bool operator==(const JournalExport&) const = default;
};

// How many exported days the site keeps: the newest.
inline constexpr qsizetype kKeptJournalExports = 62;

// Whether the journal differs from the last export recorded of its day; false for a day never
// exported.
bool changedSinceExport(const DailySummaryJournal& journal, const QList<JournalExport>& exports);
// `exports` with `made` in place of any export of its day, newest day first, at most
// `kKeptJournalExports`.
QList<JournalExport> withExport(QList<JournalExport> exports, const JournalExport& made);

}  // namespace brelvo
