#pragma once

// Staff's decisions on web orders: accept (stamped, stock posted, docket printed when the shop
// asks for it), reject with an optional reason, or move on to ready and completed. Accept and
// reject land only while the order is still "submitted", so of two tills deciding one order
// only the first prints a docket or posts stock.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/model/cart.h"

#include <QHash>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace brelvo {

class OrderAcceptanceService {
public:
    explicit OrderAcceptanceService(ProviderContainer& container);

    // The docket print's failure text when the order was accepted but its docket did not
    // print; a failed cloud write is thrown and nothing else happens.
    QCoro::Task<std::optional<QString>> accept(Cart cart);
    QCoro::Task<void> reject(Cart cart, QString reason);
    QCoro::Task<void> advance(Cart cart, OrderStatus status);

    // What the order bars show for a failed decision and for an accepted order.
    enum class Decision { accept, reject, advance };
    static QString failureText(Decision decision, std::exception_ptr failure);
    static QString acceptedText(const std::optional<QString>& printFailure);

private:
    // The decision's cloud write, with the stamps of an earlier try of the same decision whose
    // answer was lost, so that finding it landed reads as this try's.
    QCoro::Task<OrderStatusStamps> decide(QString cartId, OrderStatus status, OrderStatusStamps fresh);
    void startStockPosting(const Cart& cart);
    void invalidateOrderLists();

    ProviderContainer& m_container;
    // By order: a decision sent whose outcome is not known.
    QHash<QString, std::pair<OrderStatus, OrderStatusStamps>> m_unanswered;
    TaskScope m_tasks;  // last: goes first
};

std::shared_ptr<OrderAcceptanceService> makeOrderAcceptanceService(Ref& ref);
// Built anew when the current site changes.
inline const Provider<OrderAcceptanceService> orderAcceptanceServiceProvider{&makeOrderAcceptanceService};

}  // namespace brelvo
