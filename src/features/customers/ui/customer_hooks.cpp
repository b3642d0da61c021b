/*
 * Binds each entry of CustomerHooks to the dialog, repository, service or widget that does the
 * work, so a screen needs only the struct. Each lambda looks up what it needs when it is called,
 * not when the struct is built.
 */
#include "features/customers/ui/customer_hooks.h"

#include "base/di/provider_container.h"
#include "features/customers/data/laybys_remote_repository.h"
#include "features/customers/services/vouchers/voucher_payments.h"
#include "features/customers/ui/customers/customer_card.h"
#include "features/customers/ui/customer_print_hooks.h"
#include "features/customers/ui/laybys/layby_dialogs.h"
#include "features/customers/ui/vouchers/voucher_redeem_dialog.h"

#include <QLabel>
#include <QPointer>

namespace brelvo {

// The lambdas hold the container by reference, so it must outlive the returned struct and every
// copy of it.
CustomerHooks CustomerHooks::defaults(ProviderContainer& container)
{
    return CustomerHooks{
        .showVoucherRedeemDialog = [&container](QWidget* context, double largest) {
            return brelvo::showVoucherRedeemDialog(container, context, largest);
        },
        .showVoucherPrintPreview = [&container](QWidget* context, Voucher voucher) {
            return container.read(customerPrintHooksProvider).showVoucherPrintPreview(context, std::move(voucher));
        },
        .finishVoucherPayments = [&container](QString orderId) -> QCoro::Task<int> {
            // The container is used before the wait begins. Keep it so: a lambda's captures live
            // in the closure, not in the coroutine, and the closure may be gone by the time the
            // task resumes.
            co_return int((co_await container.read(voucherPaymentServiceProvider).finishLeftOver(std::move(orderId))).size());
        },
        .showLaybyCreateDialog = [&container](QWidget* context, Cart cart) {
            return brelvo::showLaybyCreateDialog(container, context, std::move(cart));
        },
        .showLaybyPaymentSummaryDialog = [&container](QWidget* context, Cart cart) {
            return brelvo::showLaybyPaymentSummaryDialog(container, context, std::move(cart));
        },
        .fetchLayby = [&container](QString laybyId) {
            return container.read(laybysRemoteRepositoryProvider).fetchLayby(std::move(laybyId));
        },
        .customerCard = [&container](Customer customer) -> QWidget* { return new CustomerCard(container, std::move(customer)); },
    };
}

}  // namespace brelvo
