#pragma once

// A stocktake's differences against the ledger, finishing it (one `counted` movement per
// difference) and voiding it (the exact reverse). Each line is compared with what the ledger
// expected when that item was counted: on hand now, less what moved since.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/inventory/model/count_session.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_summary.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class ProviderContainer;

// A stocktake that cannot be voided as it stands.
class CountVoidException : public AppException {
public:
    using AppException::AppException;
};

// A void that waits: some of the stocktake's count movements are not in the cloud yet, so
// reversing what is there would leave the rest on stock.
class CountsInTransitException : public CountVoidException {
public:
    CountsInTransitException()
        : CountVoidException(QStringLiteral("This stocktake's counts are still being sent from another device. "
                                            "Try again once it is back online."))
    {
    }
};

struct CountVariance {
    static constexpr double tolerance = kStockTolerance;

    CountLine line{};
    std::optional<StockItem> item{};
    double onHand = 0;      // the cloud's, with this device's movements not sent yet
    double movedSince = 0;  // what moved after the line's time
    double unitCost = 0;

    double counted() const { return line.qty; }
    double expected() const { return onHand - movedSince; }
    double difference() const { return counted() - expected(); }
    bool hasDifference() const;
    // None when nothing was expected.
    std::optional<double> variancePct() const;
    // Signed: a shortage is worth less than nothing.
    double value() const { return difference() * unitCost; }
    bool flagged(double pctThreshold, double valueThreshold) const;
};

// A voided stocktake and how many movements were queued to reverse it.
struct VoidedCount {
    CountSession session;
    int reversed = 0;
};

class CountVarianceService {
public:
    explicit CountVarianceService(ProviderContainer& container);

    // The item's first count movement of the stocktake; a later one, after the item was counted
    // again, adds "#" and how many it makes.
    static QString movementIdOf(const QString& sessionId, const QString& itemId, int nth = 1);
    // The reverse of one count movement: the stocktake's id, "#void#" and the rest of its id.
    static QString voidMovementIdOf(const QString& sessionId, const QString& countMovementId);

    // One per line, in line order; `now` defaults to the current time. A line whose time is not
    // ISO-8601 fails with a FormatException; a failed ledger or summary read propagates.
    QCoro::Task<QList<CountVariance>> compute(CountSession session, std::optional<QDateTime> now = std::nullopt);
    // Switches every counted item's tracking on at the site and queues one movement per
    // difference, under ids derived from the stocktake and what it already moved of the item, so
    // a repeat never moves stock twice and a count changed after part of it was posted moves by
    // the change. Then saves the stocktake as `posted` with the ids of its count movements, and
    // gives the saved copy. Once started it finishes, whoever awaits it.
    QCoro::Task<CountSession> post(CountSession session);
    // Queues the reverse of each count movement once, whether the cloud ledger holds it or this
    // device's queue still does, then saves the stocktake as `voided`. A movement the stocktake
    // names that neither holds is still on its way: CountsInTransitException, nothing queued.
    QCoro::Task<VoidedCount> voidCount(CountSession session);
    // Whether any count movement of the unfinished stocktake is recorded, here or in the cloud.
    QCoro::Task<bool> hasMoved(CountSession session);

private:
    struct Assessed;
    QCoro::Task<Assessed> assess(CountSession session, QDateTime until);

    ProviderContainer& m_container;
    TaskScope m_tasks;  // last: its token says whether the service may still be touched
};

inline const Provider<CountVarianceService> countVarianceServiceProvider{
    [](Ref& ref) { return std::make_unique<CountVarianceService>(ref.container()); }};

}  // namespace brelvo
