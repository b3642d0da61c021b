#pragma once

// Cash-ups of closed registers: made at close, listed newest first, corrected with a trail.

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "features/settings/data/cashup_remote_repository.h"
#include "features/settings/model/cashup.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <utility>

namespace brelvo {

class CashupService {
public:
    // How often a correction is tried when another writer stored the cash-up first.
    static constexpr int kCorrectionAttempts = 3;

    explicit CashupService(ProviderContainer& container) : m_container(container) {}

    // The cash-up of closing `reg` (its state must be open), with its id made once; nothing stored.
    Cashup newCashup(const Register& reg, std::optional<QString> note, CashupCounts counts, CashCounts cash,
                     std::optional<CashupCounts> expected) const;
    // One press of "Close Register": a new cash-up, stored together with the register's close
    // (`SiteService::closeRegister`), the typed drawer cash as the closed state's amount.
    QCoro::Task<Cashup> addCashup(Register reg, std::optional<QString> note, CashupCounts counts, CashCounts cash,
                                  std::optional<CashupCounts> expected);
    // Stores and audits a correction; nothing when no figure, count total or note differs. A
    // correction stored meanwhile by another writer is kept: ours is made again over it.
    QCoro::Task<Cashup> amendCashup(Cashup cashup, CashCounts cash, CashupCounts counts, QString note, QString reason);

private:
    ProviderContainer& m_container;
};

inline const Provider<CashupRemoteRepository> cashupRemoteRepositoryProvider{[](Ref& ref) {
    ref.watch(currentSiteIdProvider);
    return std::make_unique<CashupRemoteRepository>(ref.read(dynamoServiceProvider), ref.read(clockProvider));
}};

inline const Provider<CashupService> cashupServiceProvider{[](Ref& ref) {
    ref.watch(currentSiteIdProvider);
    return std::make_unique<CashupService>(ref.container());
}};

QCoro::Task<QList<Cashup>> currentSiteCashups(Ref& ref);
// (cash-up id, its timestamp)
using CashupKey = std::pair<QString, QString>;
QCoro::Task<std::optional<Cashup>> currentSiteCashup(Ref& ref, const CashupKey& key);

// Fails with "No active site" without a current site.
inline const FutureProvider<QList<Cashup>> cashupsListFutureProvider{AutoDispose, &currentSiteCashups};

// The cash-up the cash-ups page shows in its side panel; none at first, and none again once no
// screen watches it, so the page opens with nothing selected.
class SelectedCashupNotifier : public Notifier<std::optional<Cashup>> {
public:
    void select(std::optional<Cashup> cashup) { setState(std::move(cashup)); }

protected:
    std::optional<Cashup> build(Ref&) override { return std::nullopt; }
};
inline const NotifierProvider<SelectedCashupNotifier> selectedCashupProvider{AutoDispose};
inline const FutureProviderFamily<std::optional<Cashup>, CashupKey> cashupFutureProvider{AutoDispose,
                                                                                         &currentSiteCashup};

}  // namespace brelvo
