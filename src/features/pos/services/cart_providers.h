#pragma once

// The current cart as screens read it, and the till-wide states around it.

#include "core/audit/audit_event.h"
#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "base/di/stream_provider.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/split_payment.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// The current cart decoded afresh from the local record on every change, per site; a missing
// record reads as a new empty cart.
extern const StreamProvider<std::optional<Cart>> cartProvider;

// The current cart's due and balance; of a new empty cart while none is loaded.
extern const Provider<double> cartTotalProvider;
extern const Provider<double> cartBalanceProvider;
// What the next payment should take: the split's share or chosen lines, else the balance.
extern const Provider<double> cartBalancePaymentProvider;

// A till-wide flag, false until set.
class CartFlagNotifier : public Notifier<bool> {
public:
    void set(bool value) { setState(value); }

protected:
    bool build(Ref&) override { return false; }
};

// The screen shows a fully paid cart as locked.
inline const NotifierProvider<CartFlagNotifier> isCartScreenLockedProvider;
// A fully paid order stays open instead of moving on to a new one.
inline const NotifierProvider<CartFlagNotifier> keepOrderOpenProvider;

// The bill split in progress, none at first.
class CartSplitPayment : public Notifier<std::optional<SplitPayment>> {
public:
    void init(const QString& cartId);
    void addItem(const QString& cartId, const CartItem& item);
    void removeItem(const CartItem& item);
    std::optional<SplitPayment> splitByPeople(const Cart& cart, int people);
    std::optional<SplitPayment> splitByItems(const QString& cartId);
    void clearSelection();

protected:
    std::optional<SplitPayment> build(Ref&) override { return std::nullopt; }
};

inline const NotifierProvider<CartSplitPayment> cartSplitPaymentProvider{AutoDispose};

// A card payment of the current cart is waiting at the terminal.
extern const StreamProvider<bool> cardWaitingProvider;
// Locked, or a card payment is waiting.
extern const Provider<bool> isCartReadOnlyProvider;
// The badge of the till's cart-list button; shown above zero.
extern const Provider<int> cartItemsCountProvider;

// One order's audit trail, newest first, at most 100; fails with "No site selected" without a site.
extern const FutureProviderFamily<QList<AuditEvent>, QString> cartAuditEventsProvider;

}  // namespace brelvo
