#pragma once

// The programmes page's list (every programme of the shop, active or not) and its writes. A
// save reaches every reader of programmes: the till, the customer pages, the loyalty page.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/customers/model/loyalty.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class ProviderContainer;

// Every programme of the current site, as the repository gives them; read afresh after a save
// (a failed read is the list's error, never thrown at the saver).
extern const FutureProvider<QList<LoyaltyProgram>> loyaltyProgramsListProvider;

class LoyaltyProgramsListController {
public:
    explicit LoyaltyProgramsListController(ProviderContainer& container) : m_container(container) {}

    // The programme, only over the stored one whose "updAt" is `read` (none: a new programme);
    // then every cached programme read is dropped and the list read again, also when the save is
    // refused for another device's change (LoyaltyProgramChangedException). Any other failure
    // reaches the caller with nothing dropped.
    QCoro::Task<void> save(LoyaltyProgram program, std::optional<QString> read);
    // Only the stored programme's `active`, turned off: what another screen saved of the rest
    // since this one opened it stands.
    QCoro::Task<void> deactivate(LoyaltyProgram program);

private:
    void reloadPrograms();

    ProviderContainer& m_container;
};

extern const Provider<LoyaltyProgramsListController> loyaltyProgramsListControllerProvider;

}  // namespace brelvo
