#pragma once

// A daily journal as the manual-journal import file of the Xero accounting service. GST is its
// own line already, so every row says "No GST" and the service computes no tax again.

#include "exceptions/app_exception.h"
#include "features/accounting/model/daily_summary_journal.h"

#include <QString>

namespace brelvo {

// The journal does not balance; nothing is written.
class UnbalancedJournalException : public AppException {
public:
    using AppException::AppException;
};

struct XeroCsvExporter {
    // The file's text: a header row and one row per line, LF endings. `siteName` may be empty.
    // Throws UnbalancedJournalException for a journal that does not balance.
    static QString exportJournal(const DailySummaryJournal& journal, const QString& siteName);
    // "accounting_s1_2026-12-14.csv"
    static QString fileName(const DailySummaryJournal& journal);
};

}  // namespace brelvo
