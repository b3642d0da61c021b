#pragma once

// How much stock each staff member wasted, adjusted and counted at the current shop over the
// last 28 days, and for which reasons, from the cloud ledger. Movements still queued on a device
// are not in the ledger yet, so they do not show.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/inventory/model/stock_movement.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class ProviderContainer;

struct StockChangeTally {
    int count = 0;
    double value = 0;   // qtyBase × unitCost: losses negative

    bool operator==(const StockChangeTally&) const = default;
};

struct StockReasonTally {
    int count = 0;
    MovementReason reason = MovementReason::other;
    double value = 0;

    bool operator==(const StockReasonTally&) const = default;
};

struct StaffStockChanges {
    std::optional<QString> user{};   // none: the movements that carry no user
    StockChangeTally adjusted{};
    StockChangeTally wasted{};
    StockChangeTally counted{};
    QList<StockReasonTally> reasons{};   // largest absolute value first

    bool operator==(const StaffStockChanges&) const = default;
};

class StockChangesReportService {
public:
    static constexpr qint64 windowSeconds = 2419200;   // 28 days

    // Empty without a site; failures of the cloud read pass on.
    QCoro::Task<QList<StaffStockChanges>> fetch(ProviderContainer& container) const;
    // One row per user, largest absolute total value first.
    static QList<StaffStockChanges> summarise(const QList<StockMovement>& movements);
};

inline const Provider<StockChangesReportService> stockChangesReportServiceProvider{
    [](Ref&) { return std::make_unique<StockChangesReportService>(); }};

QCoro::Task<QList<StaffStockChanges>> stockChangesReport(Ref& ref);
inline const FutureProvider<QList<StaffStockChanges>> stockChangesReportProvider{AutoDispose, &stockChangesReport};

}  // namespace brelvo
