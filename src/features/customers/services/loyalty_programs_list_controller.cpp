/*
 * Lists loyalty programmes and saves changes to them. Every change goes through save, which writes
 * first and then drops the cached programme data so that it is read again.
 */
#include "features/customers/services/loyalty_programs_list_controller.h"

#include "base/di/provider_container.h"
#include "features/customers/data/loyalty_remote_repository.h"

namespace brelvo {

const FutureProvider<QList<LoyaltyProgram>> loyaltyProgramsListProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<LoyaltyProgram>> {
        LoyaltyRemoteRepository& repository = ref.watch(loyaltyRemoteRepositoryProvider);
        const std::optional<QString> currentSite;
        // Passing false includes inactive programmes, so a deactivated one stays in the list.
        QCoro::Task<QList<LoyaltyProgram>> reading = repository.fetchPrograms(false, currentSite);
        co_return co_await std::move(reading);
    }};

const Provider<LoyaltyProgramsListController> loyaltyProgramsListControllerProvider{
    [](Ref& ref) { return LoyaltyProgramsListController(ref.container()); }};

QCoro::Task<void> LoyaltyProgramsListController::save(LoyaltyProgram program)
{
    ProviderContainer& container = m_container;
    co_await container.read(loyaltyRemoteRepositoryProvider).upsertProgram(std::move(program));
    // Reached only after a successful write; if it throws, the cached data stays as it was.
    loyaltyProgramsFutureProvider.invalidateAll(container);
    loyaltyProgramFutureProvider.invalidateAll(container);
    container.invalidate(loyaltyProgramsListProvider);
}

QCoro::Task<void> LoyaltyProgramsListController::deactivate(LoyaltyProgram program)
{
    // The programme is kept and written back whole with its flag cleared, not deleted.
    program.active = false;
    co_await save(std::move(program));
}

}  // namespace brelvo
