/*
 * Carries out a customer's save or delete against the cloud, then brings the device's copy, the
 * audit log and the watched state into line. Both operations set the state busy, await the remote
 * write under one shared time limit and catch its failure, so the caller gets none or false while
 * the state holds the reason. The device's copy changes only after the write has landed, even if
 * the screen has gone by then. The container comes from `build`, which has to run before either
 * operation.
 */
#include "features/customers/services/customers/customer_edit_controller.h"

#include "base/clock_provider.h"
#include "core/audit/audit_service.h"
#include "core/connectivity/offline_error.h"
#include "core/deadline.h"
#include "exceptions/app_exception.h"
#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/services/money_by_hand.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <functional>

namespace brelvo {

namespace {

// Gives a void write a result to hand to `withDeadline`; an exception from the write passes
// straight through.
QCoro::Task<bool> customerWriteDone(QCoro::Task<void> write)
{
    co_await std::move(write);
    co_return true;
}

// The write within its limit; an offline failure or the time-out becomes the sentence staff read.
QCoro::Task<void> customerWriteOnline(QCoro::Task<void> write, Clock& clock)
{
    try {
        co_await withDeadline(customerWriteDone(std::move(write)), clock,
                              std::chrono::duration_cast<std::chrono::milliseconds>(CustomerEditController::writeLimit));
    } catch (...) {
        // Other failures, such as a refusal by the cloud, are rethrown unchanged, so the state
        // keeps the real cause.
        if (isOfflineError(std::current_exception()))
            throw AppException(CustomerEditController::offlineMessage);
        throw;
    }
}

// The save has landed in the cloud: the device's copy failing to follow it fails nothing, and the
// next refresh brings it.
void keepOnDevice(ProviderContainer& container, const std::function<void(CustomersCachedRepository&)>& change)
{
    // The provider is read inside the try as well: a device without a store throws there, and that
    // too is only logged.
    try {
        change(container.read(customersCachedRepositoryProvider));
    } catch (...) {
        qCWarning(lcCustomers).noquote() << QStringLiteral("Customer not kept on the device: ")
                                                + ErrorLogger::errorText(std::current_exception());
    }
}

}  // namespace

CustomerEditState CustomerEditController::build(Ref& ref)
{
    m_container = &ref.container();
    return {};
}

QCoro::Task<std::optional<Customer>> CustomerEditController::upsertCustomer(CustomerSave save)
{
    // Refers into the by-value parameter, which lives in the coroutine's frame and so outlasts
    // each suspension below.
    const Customer& loaded = save.customer;
    const std::optional<double> balance = save.balance ? save.balance : loaded.balance;
    // Only an absent field falls back to the loaded one. An empty string counts as given, so a
    // notes field cleared in the profile form replaces the old notes.
    const Customer saved = loaded.copyWith({.name = save.name,
                                            .accountEnabled = save.accountEnabled,
                                            .email = save.email ? save.email : loaded.email,
                                            .phone = save.phone ? save.phone : loaded.phone,
                                            .notes = save.notes ? save.notes : loaded.notes,
                                            .balance = balance,
                                            .limit = save.creditLimit ? save.creditLimit : loaded.limit});
    ProviderContainer& container = *m_container;
    Clock& clock = container.read(clockProvider);
    std::optional<BalanceOverride> balanceOverride;
    // Loaded 10 and saved 10 books nothing; loaded 10 and saved 0 books an override; no loaded
    // balance and saved 0 books an initial one.
    if (save.balance && (!loaded.balance || *save.balance != *loaded.balance)) {
        const QString note = loaded.balance ? QStringLiteral("Override account balance")
                                            : QStringLiteral("Initial account balance");
        balanceOverride = BalanceOverride{
            CustomerTransaction::make(loaded.id, note, TransactionType::override, *save.balance, clock),
            loaded.balance};
    }
    CustomersRemoteRepository& repository = container.read(customersRemoteRepositoryProvider);
    const CancellationToken alive = ref().cancellationToken();
    setState({CustomerEditState::Kind::busy, {}});
    // The limit is compared as the saved record holds it, not as typed, because a positive limit
    // is held negated.
    const bool byHand = balanceOverride || saved.limit != loaded.limit;
    std::exception_ptr failure;
    try {
        // Inside the try and ahead of the write, so a refused right ends as a failed save with
        // nothing sent.
        if (byHand)
            co_await requireMoneyByHandRight(container);
        co_await customerWriteOnline(save.adding ? repository.createCustomer(saved)
                                                 : repository.upsertCustomer(saved, balanceOverride),
                                     clock);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        keepOnDevice(container, [&](CustomersCachedRepository& copy) { copy.remember(saved, balanceOverride.has_value()); });
    if (!failure && byHand) {
        // A figure that was never set is logged as JSON null, which keeps it apart from a real 0.
        const auto amount = [](const std::optional<double>& value) {
            return value ? QJsonValue(*value) : QJsonValue();
        };
        co_await container.read(auditServiceProvider)
            .logEvent(AuditAction::customerAccountChanged,
                      QJsonObject{{"balanceBefore", amount(loaded.balance)},
                                  {"balanceAfter", amount(saved.balance)},
                                  {"limitBefore", amount(loaded.limit)},
                                  {"limitAfter", amount(saved.limit)}},
                      QStringLiteral("CUSTOMER"), loaded.id);
    }
    // The token is a local copy and is tested first: after cancellation, `isMounted` and
    // `setState` are not called on a notifier that may be gone.
    if (!alive.isCancelled() && isMounted()) {
        setState(failure ? CustomerEditState{CustomerEditState::Kind::failed, failure} : CustomerEditState{});
        if (!failure)
            container.invalidate(customersRemoteRepositoryProvider);
    }
    if (failure)
        co_return std::nullopt;
    co_return saved;
}

QCoro::Task<bool> CustomerEditController::deleteCustomer(Customer customer)
{
    ProviderContainer& container = *m_container;
    Clock& clock = container.read(clockProvider);
    CustomersRemoteRepository& repository = container.read(customersRemoteRepositoryProvider);
    const CancellationToken alive = ref().cancellationToken();
    setState({CustomerEditState::Kind::busy, {}});
    std::exception_ptr failure;
    try {
        co_await customerWriteOnline(repository.deleteCustomer(customer.id), clock);
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after the cloud delete, so a failed delete leaves the customer findable on the device.
    if (!failure)
        keepOnDevice(container, [&](CustomersCachedRepository& copy) { copy.forget(customer.id); });
    if (!alive.isCancelled() && isMounted()) {
        setState(failure ? CustomerEditState{CustomerEditState::Kind::failed, failure} : CustomerEditState{});
        if (!failure)
            container.invalidate(customersRemoteRepositoryProvider);
    }
    // The profile page closes only on true; on false the reason is in the state, if the notifier
    // was still mounted.
    co_return !failure;
}

}  // namespace brelvo
