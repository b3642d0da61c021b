#pragma once

// Staff's decisions on web orders: accept (stamped, stock posted, docket printed when the shop
// asks for it), reject with an optional reason, or move on to ready and completed. Accept and
// reject land only while the order is still "submitted", so of two tills deciding one order
// only the first prints a docket or posts stock.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "core/storage/document_database.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/model/cart.h"

#include <QSet>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace brelvo {

class OrderAcceptanceService {
public:
    // By order id, on the device: a decision sent whose outcome is not known, as "stat" and the
    // stamps under their stored names, written before it is sent.
    static inline const StringStore unansweredStore{QStringLiteral("online_order_decisions")};

    explicit OrderAcceptanceService(ProviderContainer& container);

    // The docket print's failure text when the order was accepted but its docket did not
    // print; a failed cloud write is thrown and nothing else happens.
    QCoro::Task<std::optional<QString>> accept(Cart cart);
    QCoro::Task<void> reject(Cart cart, QString reason);
    QCoro::Task<void> advance(Cart cart, OrderStatus status);
    // Carries out the accepts and rejects of the current site that were sent and not known to
    // have landed when the till stopped or the line went: each that landed is applied here, its
    // stock posted and docket printed; one that never landed or that another till's decision
    // overtook is forgotten.
    QCoro::Task<void> finishUnanswered();

    // What the order bars show for a failed decision and for an accepted order.
    enum class Decision { accept, reject, advance };
    static QString failureText(Decision decision, std::exception_ptr failure);
    static QString acceptedText(const std::optional<QString>& printFailure);

private:
    // The decision's cloud write, with the stamps of an earlier try of the same decision whose
    // answer was lost, so that finding it landed reads as this try's, after a restart too.
    QCoro::Task<OrderStatusStamps> decide(QString cartId, OrderStatus status, OrderStatusStamps fresh);
    QCoro::Task<std::optional<QString>> finishAccept(Cart cart, OrderStatusStamps landed);
    // The decision has been carried out, or can never be: its kept record goes.
    void decided(const QString& cartId);
    DocumentDatabase& device();
    void startStockPosting(const Cart& cart);
    void invalidateOrderLists();

    ProviderContainer& m_container;
    QSet<QString> m_deciding;   // orders whose decision is on its way now
    TaskScope m_tasks;          // last: goes first

};

std::shared_ptr<OrderAcceptanceService> makeOrderAcceptanceService(Ref& ref);
// Built anew when the current site changes.
inline const Provider<OrderAcceptanceService> orderAcceptanceServiceProvider{&makeOrderAcceptanceService};

}  // namespace brelvo
