#pragma once

// What a day's journal was when it was exported, kept on the site, so every device can tell a
// day whose figures moved since (a cash-up corrected after the export).

#include "features/accounting/model/daily_summary_journal.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <algorithm>

namespace brelvo {

struct JournalExport {
    QDate day;
    QStringList lines;  // each line's account code and amount to the cent, in journal order

    static JournalExport of(const DailySummaryJournal& journal)
    {
        JournalExport made;
        made.day = journal.date.date();
        for (const JournalLine& line : journal.lines)
            made.lines.append(line.accountCode + QLatin1Char(' ') + QString::number(line.amount, 'f', 2));
        return made;
    }
    bool operator==(const JournalExport&) const = default;
};

// How many exported days the site keeps: the newest.
inline constexpr qsizetype kKeptJournalExports = 62;

// Whether the journal differs from the last export recorded of its day; false for a day never
// exported.
inline bool changedSinceExport(const DailySummaryJournal& journal, const QList<JournalExport>& exports)
{
    const JournalExport now = JournalExport::of(journal);
    const auto found =
        std::find_if(exports.begin(), exports.end(), [&now](const JournalExport& made) { return made.day == now.day; });
    return found != exports.end() && found->lines != now.lines;
}

// `exports` with `made` in place of any export of its day, newest day first, at most
// `kKeptJournalExports`.
inline QList<JournalExport> withExport(QList<JournalExport> exports, const JournalExport& made)
{
    exports.removeIf([&made](const JournalExport& earlier) { return earlier.day == made.day; });
    exports.append(made);
    std::sort(exports.begin(), exports.end(),
              [](const JournalExport& a, const JournalExport& b) { return a.day > b.day; });
    if (exports.size() > kKeptJournalExports)
        exports.resize(kKeptJournalExports);
    return exports;
}

}  // namespace brelvo
