#pragma once

// Which register this device sells on, and the payments of a register's current session.

#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "features/pos/model/cart_payment.h"
#include "features/settings/model/site.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace brelvo {

// The register of a device without a site: no id, no name.
inline Register placeholderRegister()
{
    return Register{};
}

// The chosen register when the site has it (switched off or not), else the first open one,
// else the first. Throws NoRegisterException for a site without registers.
Register currentRegisterOf(const std::optional<Site>& site, const std::optional<QString>& chosenId);

// The site's registers that are on, and those switched off but still open, in site order.
QList<Register> registersToSellOn(const std::optional<Site>& site);

inline const Provider<Register> currentRegisterProvider{AutoDispose, [](Ref& ref) {
    // The site held while it reloads after a change, so the till never drops to the placeholder.
    const std::optional<Site>* site = ref.watch(currentSiteProvider).latestValue();
    return currentRegisterOf(site ? *site : std::nullopt, ref.watch(currentRegisterIdProvider));
}};

// A session's payments: the register as the site holds it and its payments, newest first.
using RegisterSession = std::pair<Register, QList<CartPayment>>;
// (register id, until): callers fix `until` once, so the window stays while a screen shows it.
using RegisterPaymentsKey = std::pair<QString, QDateTime>;

QCoro::Task<std::optional<RegisterSession>> registerPayments(Ref& ref, const RegisterPaymentsKey& key);

// Where an open session's payments are read from: the close it follows, so a sale a till took
// before the register was known open (the open failed offline) falls in it; for a register never
// closed, or a session an older version opened, from its opening.
QDateTime sessionReadStart(const RegisterState& state, const QTimeZone& zone);
// When the session began, as stored: its opening, or its first payment when that came earlier.
QString sessionStartOf(const RegisterSession& session, const QTimeZone& zone);

inline const FutureProviderFamily<std::optional<RegisterSession>, RegisterPaymentsKey> registerPaymentsProvider{
    AutoDispose, &registerPayments};

}  // namespace brelvo
