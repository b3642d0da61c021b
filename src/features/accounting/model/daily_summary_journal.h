#pragma once

// One trading day of one site as a double-entry journal: a positive amount is a debit, a
// negative one a credit.

#include <QDateTime>
#include <QList>
#include <QString>

namespace brelvo {

struct JournalLine {
    QString accountCode;
    QString accountName;   // "Sales"
    QString description;   // "GST collected"
    double amount = 0;

    QString toString() const;
    bool operator==(const JournalLine&) const = default;
};

struct DailySummaryJournal {
    QDateTime date;   // the day at local midnight
    QString siteId;
    QList<JournalLine> lines;
    int settled = 0;
    int excludedUnsettled = 0;
    int excludedCancelled = 0;
    int fallbackTotals = 0;   // counted orders whose figures came from their lines
    int cashups = 0;
    int carveOuts = 0;        // counted orders with account top-ups or gift-voucher sales
    int wastageEntries = 0;

    // Each to two decimals.
    double totalDebit() const;
    double totalCredit() const;
    double residual() const;
    bool isBalanced() const;

    QString toString() const;
    bool operator==(const DailySummaryJournal&) const = default;
};

}  // namespace brelvo
