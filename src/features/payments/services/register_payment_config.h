#pragma once

// A register's terminal configuration, kept per register by the sign-in service: read (and
// read again by itself after a failure) and saved.

#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "features/payments/model/payment_api_config.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace brelvo {

// After a failed read the member reads again after this, on the next refresh request, or when
// the device comes back online, whichever is first.
inline constexpr std::chrono::seconds kPaymentConfigRereadAfter{60};

// None without a site, for an empty register id, or for a register the service does not know.
QCoro::Task<std::optional<PaymentApiConfig>> registerPaymentConfig(Ref& ref, const QString& registerId);

inline const FutureProviderFamily<std::optional<PaymentApiConfig>, QString> registerPaymentConfigProvider{
    &registerPaymentConfig};

// Stores the configuration with the sign-in service; an empty apiType with an empty map
// disconnects the terminal. The next read of the register fetches what was saved.
QCoro::Task<void> saveRegisterPaymentConfig(ProviderContainer& container, QString apiType, QJsonObject config,
                                            QString registerId);

}  // namespace brelvo
