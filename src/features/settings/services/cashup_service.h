#pragma once

// Cash-ups of closed registers: made at close, listed newest first, corrected with a trail.

#include "base/clock_provider.h"
#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "features/pos/model/cart_payment.h"
#include "features/settings/data/cashup_remote_repository.h"
#include "features/settings/model/cashup.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>
#include <QStringList>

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

    // What a close counted: the payments behind its expected figures and when their session
    // began (`sessionStartOf`).
    struct Counted {
        QStringList paymentIds;
        QString from;
    };

    // The cash-up of closing `reg` (its state must be open); nothing stored. Its id is made here,
    // or is `id`: the close a press made before, whose answer may have been lost.
    Cashup newCashup(const Register& reg, std::optional<QString> note, CashupCounts counts, CashCounts cash,
                     std::optional<CashupCounts> expected, std::optional<Counted> counted = std::nullopt,
                     std::optional<QString> id = std::nullopt) const;
    // A cash-up stored together with its register's close (`SiteService::closeRegister`), the
    // typed drawer cash as the closed state's amount. Stored before, it is done.
    QCoro::Task<Cashup> close(Cashup cashup);
    // One press of "Close Register": a new cash-up, closed as above.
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
// The cash-ups made within a day of the local day (its ids' key range), newest first; those whose
// timestamp falls on the day are among them. Fails as the list does.
QCoro::Task<QList<Cashup>> currentSiteCashupsAround(Ref& ref, const QDate& day);
inline const FutureProviderFamily<QList<Cashup>, QDate> cashupsAroundDayFutureProvider{AutoDispose,
                                                                                     &currentSiteCashupsAround};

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

// The payments stored with a time inside a closed session that its close did not count: another
// till's sales sent after the close. Empty for a cash-up that did not record what it counted.
QCoro::Task<QList<CartPayment>> lateCashupPayments(Ref& ref, const CashupKey& key);
inline const FutureProviderFamily<QList<CartPayment>, CashupKey> latePaymentsProvider{AutoDispose, &lateCashupPayments};
// "1 sale arrived after this register was closed: 30.00 cash"; sales are orders, the amounts by
// tender. Empty without payments.
QString latePaymentsText(const QList<CartPayment>& payments);

}  // namespace brelvo
