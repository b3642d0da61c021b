#pragma once

// A stocktake's differences against the ledger, finishing it (one `counted` movement per
// difference) and voiding it (the exact reverse). Each line is compared with what the ledger
// expected when that item was counted: on hand now, less what moved since.

#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/inventory/model/count_session.h"
#include "features/inventory/model/stock_item.h"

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

struct CountVariance {
    static constexpr double tolerance = 1e-9;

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
    explicit CountVarianceService(ProviderContainer& container) : m_container(container) {}

    static QString movementIdOf(const QString& sessionId, const QString& itemId);
    static QString voidMovementIdOf(const QString& sessionId, const QString& itemId);

    // One per line, in line order; `now` defaults to the current time. A line whose time is not
    // ISO-8601 fails with a FormatException; a failed ledger or summary read propagates.
    QCoro::Task<QList<CountVariance>> compute(CountSession session, std::optional<QDateTime> now = std::nullopt);
    // Switches every counted item's tracking on at the site and queues one movement per
    // difference, under ids derived from the stocktake, so a repeat never moves stock twice. The
    // stocktake back as `posted`; the caller saves it.
    QCoro::Task<CountSession> post(CountSession session);
    // Queues the reverse of each item's count movement once, whether the cloud ledger holds it
    // (within an hour of `postedAt`) or this device's queue still does. The caller saves it.
    QCoro::Task<VoidedCount> voidCount(CountSession session);

private:
    ProviderContainer& m_container;
};

inline const Provider<CountVarianceService> countVarianceServiceProvider{
    [](Ref& ref) { return std::make_unique<CountVarianceService>(ref.container()); }};

}  // namespace brelvo
