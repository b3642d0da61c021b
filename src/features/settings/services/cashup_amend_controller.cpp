/*
 * Carries a cash-up correction from the typed values to the store. `view` works out what would
 * change, and `save` takes that result through confirmation, the permission guard and the cash-up
 * service. The form may go during any wait, so `save` tests `alive` after each one before it
 * touches members or the screen again.
 */
#include "features/settings/services/cashup_amend_controller.h"

#include "base/clock_provider.h"
#include "core/permissions/permission_guard.h"
#include "core/permissions/permission_providers.h"
#include "features/settings/services/cashup_service.h"

namespace brelvo {

// `m_typed` must start from `m_cashup`, not from the parameter, which has been moved from by then.
// This relies on `m_cashup` being declared before `m_typed`.
CashupAmendController::CashupAmendController(ProviderContainer& container, Cashup cashup, CashupAmendScreenPort& screen)
    : m_container(container), m_cashup(std::move(cashup)), m_screen(screen), m_typed(cashupAmendStart(m_cashup))
{
}

void CashupAmendController::setTyped(CashupAmendStart typed)
{
    // The incoming texts may carry stale cash units, so the current ones are put in before the
    // whole value is replaced.
    typed.cashUnits = m_typed.cashUnits;
    m_typed = std::move(typed);
}

void CashupAmendController::setCashUnits(CashCounts units)
{
    m_typed.cashUnits = std::move(units);
}

CashupAmendView CashupAmendController::view() const
{
    return CashupAmendView::of(m_cashup, m_typed, m_saving, m_container.read(clockProvider));
}

QCoro::Task<void> CashupAmendController::save(CancellationToken alive)
{
    // Kept as a local because the confirmation takes a reference into it that must last across the
    // wait.
    const CashupAmendView shown = view();
    if (!shown.pending || !shown.canSave)
        co_return;
    const QString reason = m_typed.reason.trimmed();
    const bool sure = co_await m_screen.confirm(*shown.pending, reason);
    if (!alive || !sure)
        co_return;
    m_saving = true;
    m_screen.redraw();
    // Copies: the store runs on if the form goes meanwhile.
    ProviderContainer& container = m_container;
    const Cashup cashup = m_cashup;
    const CashupAmendStart typed = m_typed;
    bool saved = false;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> guarding =
            container.read(permissionGuardProvider).guard(Capability::amendCashup, [&]() -> QCoro::Task<void> {
                co_await container.read(cashupServiceProvider)
                    .amendCashup(cashup, typed.cashUnits, amendCounts(typed), typed.note, reason);
            });
        saved = co_await std::move(guarding);
    } catch (...) {
        // The exception is kept for later since co_await is not allowed inside a catch block, and
        // showing the failure has to be awaited.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // Cleared before either outcome is reported, so the redraw after a refusal or failure no
    // longer shows a save in progress.
    m_saving = false;
    if (saved && !failure) {
        m_screen.saved();
        co_return;
    }
    m_screen.redraw();  // refused or failed: the form stays as it was
    if (failure)
        co_await m_screen.showFailure(failure);
}

}  // namespace brelvo
