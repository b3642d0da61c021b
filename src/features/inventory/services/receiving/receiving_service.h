#pragma once

// A checked delivery turned into stock: one received movement per line through the stock
// movement queue, and on the way each item learns what the delivery showed (tracked here, its
// cost, the batch that arrived, the pack it came in, the supplier's code for it).

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/model/stock_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// One buying price that moved on a delivery.
struct CostChange {
    QString itemId{};
    QString itemName{};  // the id when the item is not found
    double wasCost = 0;  // per base unit ex tax before the delivery
    double nowCost = 0;  // the line's, per base unit ex tax
    std::optional<double> fraction{};

    bool operator==(const CostChange&) const = default;
};

class ReceivingService {
public:
    explicit ReceivingService(ProviderContainer& container);

    // The lines whose buying price moved, the largest rise first. Read before posting: posting
    // replaces the costs it falls back to.
    QCoro::Task<QList<CostChange>> costChanges(Purchase purchase);
    // Posts every line with a quantity, saves the delivery as received and gives the saved copy;
    // once started it finishes, whoever awaits it. The delivery is stored as it stands first, so
    // the line ids that the movements and batches are named after are kept, and each line is
    // stored as booked before its movement is recorded, so nothing changes it after: a post
    // repeated after a failure books each line once, as it was. A received delivery is saved
    // again unchanged. Failures reach the caller; lines already posted stay posted.
    QCoro::Task<Purchase> post(Purchase purchase);

    // A line's movement and batch: the delivery's id, "#", the line's id.
    static QString movementIdOf(const Purchase& purchase, const PurchaseLine& line);
    // The item after the line is received at `siteId`, none when nothing about it changed.
    // `onHand` (none when unknown) lets batches sold through long ago go.
    static std::optional<StockItem> itemAfter(const StockItem& item, const PurchaseLine& line, const QString& siteId,
                                              const Purchase& purchase, const QDateTime& postedAt,
                                              std::optional<double> onHand);

private:
    ProviderContainer& m_container;
    TaskScope m_tasks;  // last: its token says whether the service may still be touched
};

inline const Provider<ReceivingService> receivingServiceProvider{
    [](Ref& ref) { return std::make_unique<ReceivingService>(ref.container()); }};

}  // namespace brelvo
