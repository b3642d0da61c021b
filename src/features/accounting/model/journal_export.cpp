/*
 * Reduces a journal to one text per line for its day, so a rebuilt journal can be compared with
 * the recorded one and the record list kept short.
 */
#include "features/accounting/model/journal_export.h"

#include <algorithm>

namespace brelvo {

JournalExport JournalExport::of(const DailySummaryJournal& journal)
{
    JournalExport made;
    made.day = journal.date.date();
    // Names and descriptions are left out, so rewording one is no change, while a reordered line
    // is.
    for (const JournalLine& line : journal.lines)
        made.lines.append(line.accountCode + QLatin1Char(' ') + QString::number(line.amount, 'f', 2));
    return made;
}

bool changedSinceExport(const DailySummaryJournal& journal, const QList<JournalExport>& exports)
{
    const JournalExport now = JournalExport::of(journal);
    const auto found =
        std::find_if(exports.begin(), exports.end(), [&now](const JournalExport& made) { return made.day == now.day; });
    return found != exports.end() && found->lines != now.lines;
}

QList<JournalExport> withExport(QList<JournalExport> exports, const JournalExport& made)
{
    // Removing first keeps one record per day, which lets the lookup stop at its first match.
    exports.removeIf([&made](const JournalExport& earlier) { return earlier.day == made.day; });
    exports.append(made);
    std::sort(exports.begin(), exports.end(),
              [](const JournalExport& a, const JournalExport& b) { return a.day > b.day; });
    // Newest come first, so the cut drops the oldest.
    if (exports.size() > kKeptJournalExports)
        exports.resize(kKeptJournalExports);
    return exports;
}

}  // namespace brelvo
