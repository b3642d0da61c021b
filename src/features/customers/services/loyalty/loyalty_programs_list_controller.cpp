/*
 * Reads the full programme list for its page and carries out the page's saves and deactivations.
 * Each write goes through the loyalty repository first and then drops the cached programme reads
 * through reloadPrograms(), so whatever watches them reads again.
 */
#include "features/customers/services/loyalty/loyalty_programs_list_controller.h"

#include "base/di/provider_container.h"
#include "features/customers/data/loyalty_remote_repository.h"

namespace brelvo {

const FutureProvider<QList<LoyaltyProgram>> loyaltyProgramsListProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<LoyaltyProgram>> {
        LoyaltyRemoteRepository& repository = ref.watch(loyaltyRemoteRepositoryProvider);
        // Left empty: no site is named, and the repository goes by the current one.
        const std::optional<QString> currentSite;
        QCoro::Task<QList<LoyaltyProgram>> reading = repository.fetchPrograms(false, currentSite);
        co_return co_await std::move(reading);
    }};

const Provider<LoyaltyProgramsListController> loyaltyProgramsListControllerProvider{
    [](Ref& ref) { return LoyaltyProgramsListController(ref.container()); }};

QCoro::Task<void> LoyaltyProgramsListController::save(LoyaltyProgram program, std::optional<QString> read)
{
    ProviderContainer& container = m_container;
    try {
        co_await container.read(loyaltyRemoteRepositoryProvider).saveProgram(std::move(program), std::move(read));
    } catch (const LoyaltyProgramChangedException&) {
        // The list shows what the other device saved.
        reloadPrograms();
        // Passed on after the reload, so the caller still learns that its save was refused.
        throw;
    }
    reloadPrograms();
}

QCoro::Task<void> LoyaltyProgramsListController::deactivate(LoyaltyProgram program)
{
    // Only the switch: the copy the dialog opened may be older than another screen's save.
    co_await m_container.read(loyaltyRemoteRepositoryProvider).setProgramActive(program.id, false);
    // Reached only once the write has gone through; a failure leaves the cached reads as they
    // were.
    reloadPrograms();
}

// Drops the programme reads used elsewhere as well as this page's list, so that none goes on
// showing the old rule.
void LoyaltyProgramsListController::reloadPrograms()
{
    loyaltyProgramsFutureProvider.invalidateAll(m_container);
    loyaltyProgramFutureProvider.invalidateAll(m_container);
    m_container.invalidate(loyaltyProgramsListProvider);
}

}  // namespace brelvo
