#pragma once

// Products sold at the current shop over the last 28 days whose stock never came off the
// ledger, as the reporting service's sales-versus-ledger view reports them.

#include "base/di/future_provider.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class ProviderContainer;

struct LedgerGap {
    QStringList productIds;   // most sales first
    int sales = 0;

    bool isEmpty() const { return productIds.isEmpty(); }
    bool operator==(const LedgerGap&) const = default;
};

// The query; the date, from the clock, is the only value written into it.
QString ledgerGapSql(const QDateTime& since);
LedgerGap ledgerGapFromRows(const QList<QJsonObject>& rows);
// None without a site; every failure is logged ("Inventory", "ledger audit unavailable") and
// gives none.
QCoro::Task<std::optional<LedgerGap>> ledgerGap(ProviderContainer& container);

QCoro::Task<std::optional<LedgerGap>> watchedLedgerGap(Ref& ref);
inline const FutureProvider<std::optional<LedgerGap>> ledgerGapProvider{&watchedLedgerGap};

}  // namespace brelvo
