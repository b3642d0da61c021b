#pragma once

// The journal of a day of the current site, built from the day's orders, the site's cash-ups
// and the day's wastage, and the day the accounting page shows.

#include "base/di/notifier_provider.h"
#include "base/di/provider_family.h"
#include "features/accounting/model/daily_summary_journal.h"

#include <QDate>
#include <QDateTime>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// None without a current site. A failed read of any input fails it; nothing is partly built.
QCoro::Task<std::optional<DailySummaryJournal>> dailyJournal(Ref& ref, const QDate& day);
inline const FutureProviderFamily<std::optional<DailySummaryJournal>, QDate> dailyJournalProvider{AutoDispose,
                                                                                                  &dailyJournal};

// The day at local midnight; yesterday at first. Kept for the life of the app, so the day
// survives leaving and reopening the page.
class AccountingSelectedDate : public Notifier<QDateTime> {
public:
    // The start of the day `value` falls on.
    void select(const QDateTime& value);
    // One calendar day back or on, also across a change of the clocks.
    void step(int days);

protected:
    QDateTime build(Ref& ref) override;
};

inline const NotifierProvider<AccountingSelectedDate> accountingSelectedDateProvider;

}  // namespace brelvo
