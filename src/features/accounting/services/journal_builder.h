#pragma once

// A trading day's orders, cash-ups and wastage as one balanced journal. Nothing is stored: the
// journal is built again whenever a screen shows a day.

#include "features/accounting/model/account_mapping.h"
#include "features/accounting/model/daily_summary_journal.h"
#include "features/inventory/model/wastage_log.h"
#include "features/pos/model/cart.h"
#include "features/settings/model/cashup.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace brelvo {

struct JournalBuilder {
    // `date` is read in its own zone; the lists may hold records of other days, which are left
    // out. Every register of the site is combined.
    static DailySummaryJournal build(const QList<Cart>& carts, const QList<Cashup>& cashups, const QDateTime& date,
                                     const AccountMapping& mapping, const QString& siteId,
                                     const QList<WastageLog>& wastageLogs);
};

}  // namespace brelvo
